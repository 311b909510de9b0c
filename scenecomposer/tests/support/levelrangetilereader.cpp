/*
 * Loads a level range tile file once, then answers lookups from memory, with Blob finding its
 * bytes through Entry.
 */
#include "levelrangetilereader.h"

#include "ekfile.h"

using namespace EKC;

namespace ScTest {

LevelRangeTileReader::LevelRangeTileReader(const EKSLevelRangeTileFile& file) : m_file(file)
{
    m_bOpen = EKFile::ReadAll(file.strPath, m_bytes);
}

bool LevelRangeTileReader::Entry(int nRow, int nCol, uint64_t& nOffset, uint32_t& nLength) const
{
    if (nRow < m_file.nBeginRow || nRow > m_file.nEndRow || nCol < m_file.nBeginCol || nCol > m_file.nEndCol)
        return false;
    // With rows from 5 and columns 10 to 13, the entry of (6, 12) is at (1 × 4 + 2) × 12 = 72:
    // offset in bytes 72 to 79, length in 80 to 83, lowest byte first.
    const uint64_t nPos =
        (uint64_t(nRow - m_file.nBeginRow) * uint64_t(m_file.nEndCol - m_file.nBeginCol + 1) +
         uint64_t(nCol - m_file.nBeginCol)) *
        12;
    if (nPos + 12 > m_bytes.size())
        return false;
    nOffset = 0;
    nLength = 0;
    for (int i = 0; i < 8; ++i)
        nOffset |= uint64_t(m_bytes[nPos + i]) << (8 * i);
    for (int i = 0; i < 4; ++i)
        nLength |= uint32_t(m_bytes[nPos + 8 + i]) << (8 * i);
    return true;
}

std::vector<unsigned char> LevelRangeTileReader::Blob(int nRow, int nCol) const
{
    uint64_t nOffset = 0;
    uint32_t nLength = 0;
    // The offset is tested first, so the subtraction cannot wrap below zero and a huge length
    // cannot overflow a sum.
    if (!Entry(nRow, nCol, nOffset, nLength) || nLength == 0 || nOffset > m_bytes.size() ||
        nLength > m_bytes.size() - nOffset)
        return {};
    return std::vector<unsigned char>(m_bytes.begin() + int64_t(nOffset), m_bytes.begin() + int64_t(nOffset + nLength));
}

} // namespace ScTest
