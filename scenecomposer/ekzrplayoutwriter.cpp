/*
 * Builds a pyramid file under a temporary name and renames it into place at the end. The calls go
 * in order: Open writes the padded header, WriteIndex reserves zeroed entries, blobs are appended
 * and their entries patched, and Commit publishes the result. All appends share m_nEndPos, the end
 * of the laid-out data, which is tracked apart from the stream position because entry reads and
 * writes move the stream back into the index. After a failure, Discard can be called at any stage.
 */
#include "ekzrplayoutwriter.h"

#include <unistd.h>

#include <algorithm>

#include "ekfile.h"

namespace EKC {

namespace {

const uint64_t kMiB = 1048576;

// Copies in the kernel, without the bytes passing through the process; answers how many bytes
// it moved before the first refusal (another file system, no support), so the caller copies
// the rest itself.
uint64_t CopyInKernel(int fdIn, uint64_t nIn, int fdOut, uint64_t nOut, uint64_t nLength)
{
    uint64_t nDone = 0;
    while (nDone < nLength)
    {
        // The call advances these local offsets and leaves the descriptors' own positions alone,
        // so both are recomputed from nDone on each round. One call asks for at most 1 GiB, so 3
        // GiB takes at least three; 0 (end of input) ends the loop just as an error does.
        loff_t in = loff_t(nIn + nDone);
        loff_t out = loff_t(nOut + nDone);
        const ssize_t n = ::copy_file_range(fdIn, &in, fdOut, &out, size_t(std::min<uint64_t>(nLength - nDone, 1u << 30)), 0);
        if (n <= 0)
            break;
        nDone += uint64_t(n);
    }
    return nDone;
}

} // namespace

EKZRPLayoutWriter::~EKZRPLayoutWriter()
{
    Discard();
}

bool EKZRPLayoutWriter::Open(const EKString& strPath, const EKZRPHeader& header)
{
    Discard();
    m_strPath = strPath;
    m_strTempPath = EKFile::TemporaryPathFor(strPath);
    if (m_strTempPath.IsEmpty() || !m_stream.Open(m_strTempPath, EKStreamReadWrite, 8192))
    {
        m_strTempPath = EKString();
        return false;
    }
    if (!m_stream.SetPosition(0) || !header.Save(m_stream))
    {
        Discard();
        return false;
    }
    const uint64_t nWritten = m_stream.GetPosition();
    if (nWritten < uint64_t(INDEX_SIZE_POS) && !WriteZeros(INDEX_SIZE_POS - nWritten))
    {
        Discard();
        return false;
    }
    // Only the header area is laid out now; WriteIndex has to run before the first blob, or that
    // blob would land at 180, where the index size belongs.
    m_nEndPos = INDEX_SIZE_POS;
    return true;
}

bool EKZRPLayoutWriter::Flush()
{
    // A seek writes out what stdio still buffers.
    return m_stream.IsOpen() && m_stream.SetPosition(m_stream.GetPosition());
}

bool EKZRPLayoutWriter::WriteZeros(uint64_t nCount)
{
    static const std::vector<unsigned char> zeros(kMiB, 0);
    while (nCount > 0)
    {
        const uint64_t nPiece = std::min<uint64_t>(nCount, kMiB);
        if (m_stream.Save(zeros.data(), nPiece) != nPiece)
            return false;
        nCount -= nPiece;
    }
    return true;
}

bool EKZRPLayoutWriter::WriteIndex(uint64_t nEntries)
{
    // The limit on nEntries keeps both the product with ENTRY_SIZE and the later sum with
    // INDEX_POS from wrapping around.
    if (!m_stream.IsOpen() || nEntries > UINT64_MAX / ENTRY_SIZE - INDEX_POS)
        return false;
    const uint64_t nSize = nEntries * ENTRY_SIZE;
    if (!m_stream.SetPosition(INDEX_SIZE_POS))
        return false;
    m_stream << uint64_t(nSize);
    // For 100000 entries S is 1200000, so 2097152 zeros are written, yet the end position becomes
    // 1200188: the first blobs overwrite the surplus zeros.
    const uint64_t nFill = nSize <= kMiB ? nSize : (nSize + kMiB - 1) / kMiB * kMiB;
    if (m_stream.IsFailed() || !WriteZeros(nFill))
        return false;
    m_nEndPos = INDEX_POS + nSize;
    return true;
}

bool EKZRPLayoutWriter::EntryPos(const EKArray<EKLeveIndexlInfo>& records, int nLevel, int nRow, int nCol,
                                 uint64_t& nPos)
{
    if (nLevel < 0 || nLevel >= records.GetSize())
        return false;
    const EKLeveIndexlInfo& info = records[nLevel];
    if (nRow < info.rowMin || nRow > info.rowMax || nCol < info.colMin || nCol > info.colMax)
        return false;
    // Entries are stored row by row from the level's offset. With rowMin 2 and columns 5 to 8,
    // item (3, 7) is (1 * 4 + 2) * 12 = 72 bytes past it. The column count is taken in 64 bits so
    // that the subtraction cannot overflow an int.
    nPos = info.offset + (uint64_t(nRow - info.rowMin) * uint64_t(int64_t(info.colMax) - info.colMin + 1) +
                          uint64_t(nCol - info.colMin)) *
                             ENTRY_SIZE;
    return true;
}

bool EKZRPLayoutWriter::WriteEntry(uint64_t nEntryPos, uint64_t nOffset, uint32_t nLength)
{
    if (!m_stream.IsOpen() || !m_stream.SetPosition(nEntryPos))
        return false;
    m_stream << uint64_t(nOffset) << uint32_t(nLength);
    return !m_stream.IsFailed();
}

bool EKZRPLayoutWriter::ReadEntry(uint64_t nEntryPos, uint64_t& nOffset, uint32_t& nLength)
{
    if (!m_stream.IsOpen() || !m_stream.SetPosition(nEntryPos))
        return false;
    // Read into locals first, so the caller's values stay untouched on a short read.
    uint64_t offset = 0;
    uint32_t length = 0;
    m_stream >> offset >> length;
    if (m_stream.IsFailed())
        return false;
    nOffset = offset;
    nLength = length;
    return true;
}

bool EKZRPLayoutWriter::AppendBlob(uint64_t nEntryPos, const unsigned char* pData, uint32_t nLength)
{
    // The seek is needed each time because the previous WriteEntry left the stream inside the
    // index. Null data is accepted only with length 0.
    if (!m_stream.IsOpen() || (!pData && nLength > 0) || !m_stream.SetPosition(m_nEndPos) ||
        m_stream.Save(pData, nLength) != nLength)
        return false;
    const uint64_t nOffset = m_nEndPos;
    m_nEndPos += nLength;
    // The entry is patched after the bytes are written, so a failed write leaves it pointing at
    // its former blob.
    return WriteEntry(nEntryPos, nOffset, nLength);
}

bool EKZRPLayoutWriter::AppendRun(EKStream& from, uint64_t nLength, unsigned char* pBuffer, uint64_t nBufferSize,
                                  uint64_t& nOffset)
{
    if (!m_stream.IsOpen() || !pBuffer || nBufferSize == 0 || !m_stream.SetPosition(m_nEndPos))
        return false;
    nOffset = m_nEndPos;
    uint64_t nLeft = nLength;
    if (auto* pFile = dynamic_cast<EKFStream*>(&from))
    {
        // The kernel copy works on explicit offsets, so it starts from the stream's logical
        // position, and afterwards both streams must be moved past the nDone bytes. If 4 of 10 MiB
        // were moved, the loop below copies the other 6 through the buffer.
        const uint64_t nFrom = pFile->GetPosition();
        const int fdIn = pFile->GetDescriptor();
        const int fdOut = m_stream.GetDescriptor();
        if (fdIn >= 0 && fdOut >= 0)
        {
            const uint64_t nDone = CopyInKernel(fdIn, nFrom, fdOut, m_nEndPos, nLength);
            m_nEndPos += nDone;
            nLeft -= nDone;
            if (!pFile->SetPosition(nFrom + nDone) || !m_stream.SetPosition(m_nEndPos))
                return false;
        }
    }
    while (nLeft > 0)
    {
        const uint64_t nPiece = std::min(nLeft, nBufferSize);
        if (from.Load(pBuffer, nPiece) != nPiece || m_stream.Save(pBuffer, nPiece) != nPiece)
            return false;
        m_nEndPos += nPiece;
        nLeft -= nPiece;
    }
    return true;
}

bool EKZRPLayoutWriter::ReplaceBlob(uint64_t nEntryPos, const unsigned char* pData, uint32_t nLength)
{
    uint64_t nOldOffset = 0;
    uint32_t nOldLength = 0;
    if (!ReadEntry(nEntryPos, nOldOffset, nOldLength))
        return false;
    // The room for reuse is the length now in the entry, not the first one: after 300 bytes
    // replace 500, a blob of 400 is appended. An emptied entry has no room at all.
    if (nOldLength == 0 || nLength > nOldLength)
        return AppendBlob(nEntryPos, pData, nLength);
    if ((!pData && nLength > 0) || !m_stream.SetPosition(nOldOffset) || m_stream.Save(pData, nLength) != nLength)
        return false;
    return WriteEntry(nEntryPos, nOldOffset, nLength);
}

bool EKZRPLayoutWriter::ReadItem(const EKArray<EKLeveIndexlInfo>& records, int nLevel, int nRow, int nCol,
                                 std::vector<unsigned char>& data)
{
    data.clear();
    uint64_t nEntryPos = 0;
    uint64_t nOffset = 0;
    uint32_t nLength = 0;
    if (!EntryPos(records, nLevel, nRow, nCol, nEntryPos) || !ReadEntry(nEntryPos, nOffset, nLength) || nLength == 0)
        return false;
    // An entry pointing past the end of what was written is damage, not data.
    if (nOffset > m_stream.GetLength() || nLength > m_stream.GetLength() - nOffset)
        return false;
    data.resize(nLength);
    if (!m_stream.SetPosition(nOffset) || m_stream.Load(data.data(), nLength) != nLength)
    {
        data.clear();
        return false;
    }
    return true;
}

bool EKZRPLayoutWriter::Commit()
{
    if (!m_stream.IsOpen())
        return false;
    if (!m_stream.Close())
    {
        Discard();
        return false;
    }
    const EKString strTemp = m_strTempPath;
    // Cleared before the rename so that a later Discard or the destructor does not delete a file
    // this object no longer owns.
    m_strTempPath = EKString();
    return EKFile::CommitReplacing(strTemp, m_strPath);
}

void EKZRPLayoutWriter::Discard()
{
    if (m_stream.IsOpen())
        m_stream.Close();
    if (!m_strTempPath.IsEmpty())
        EKFile::Delete(m_strTempPath);
    m_strTempPath = EKString();
    m_nEndPos = 0;
}

} // namespace EKC
