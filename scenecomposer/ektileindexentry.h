// EKTileIndexEntry: the 12-byte index entry of pyramid files and level range tile files.
#pragma once

#include <cstdint>

#include "ekrasterimporttypes.h"

namespace EKC {

// u64 offset of the blob from the start of the file, then its u32 length (0 = no blob), both
// little-endian.
struct EKTileIndexEntry
{
    static const int SIZE = 12;

    static void Read(const unsigned char* p, uint64_t& nOffset, uint32_t& nLength)
    {
        nOffset = 0;
        for (int i = 0; i < 8; ++i)
            nOffset |= uint64_t(p[i]) << (8 * i);
        nLength = 0;
        for (int i = 0; i < 4; ++i)
            nLength |= uint32_t(p[8 + i]) << (8 * i);
    }

    static void Write(unsigned char* p, uint64_t nOffset, uint32_t nLength)
    {
        for (int i = 0; i < 8; ++i)
            p[i] = (unsigned char)(nOffset >> (8 * i));
        for (int i = 0; i < 4; ++i)
            p[8 + i] = (unsigned char)(nLength >> (8 * i));
    }

    // Items from first to last inclusive, in 64 bits.
    static uint64_t Span(int nFirst, int nLast) { return uint64_t(int64_t(nLast) - nFirst + 1); }

    // Position of the entry of (row, column) in a level range tile file: rows from its first row,
    // columns from its first column.
    static uint64_t LevelRangePos(const EKSLevelRangeTileFile& file, int nRow, int nCol)
    {
        return (uint64_t(nRow - file.nBeginRow) * Span(file.nBeginCol, file.nEndCol) + uint64_t(nCol - file.nBeginCol)) *
               SIZE;
    }
};

} // namespace EKC
