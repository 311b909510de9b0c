/*
 * Keeps a fixed index at the file's start and grows the blobs behind it, tracking the end in one
 * member. Open has to succeed before Append, as it sets that position.
 */
#include "eklevelrangefilewriter.h"

#include <algorithm>
#include <vector>

#include "ektileindexentry.h"

namespace EKC {

namespace {

const int kStreamBuffer = 8192;
const uint64_t kMiB = 1048576;

} // namespace

bool EKLevelRangeFileWriter::Open(const EKString& strPath, uint64_t nEntries)
{
    // Keeps the byte size and its rounding up to whole MiB within 64 bits.
    if (nEntries > UINT64_MAX / EKTileIndexEntry::SIZE - kMiB ||
        !m_stream.Open(strPath, EKStreamReadWrite, kStreamBuffer) || !m_stream.SetPosition(0))
        return false;
    const uint64_t nIndexSize = nEntries * EKTileIndexEntry::SIZE;
    // 100000 entries take 1200000 bytes, so 2097152 are zeroed; blobs then overwrite the surplus
    // from byte 1200000.
    const uint64_t nFill = nIndexSize > kMiB ? (nIndexSize + kMiB - 1) / kMiB * kMiB : nIndexSize;
    const std::vector<unsigned char> zeros(size_t(std::min(nFill, kMiB)), 0);
    for (uint64_t nLeft = nFill; nLeft > 0;)
    {
        const uint64_t nPiece = std::min<uint64_t>(nLeft, zeros.size());
        if (m_stream.Save(zeros.data(), nPiece) != nPiece)
            return false;
        nLeft -= nPiece;
    }
    m_nEndPos = nIndexSize;
    return true;
}

bool EKLevelRangeFileWriter::Append(uint64_t nEntry, const unsigned char* pBytes, unsigned int nLength)
{
    unsigned char entry[EKTileIndexEntry::SIZE];
    EKTileIndexEntry::Write(entry, m_nEndPos, nLength);
    // The blob goes before its entry, and the end moves only after both writes, so the next Append
    // reuses the space of a failed one.
    if (!m_stream.SetPosition(m_nEndPos) || m_stream.Save(pBytes, nLength) != nLength ||
        !m_stream.SetPosition(nEntry * EKTileIndexEntry::SIZE) || m_stream.Save(entry, sizeof entry) != sizeof entry)
        return false;
    m_nEndPos += nLength;
    return true;
}

} // namespace EKC
