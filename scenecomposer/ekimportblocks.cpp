/*
 * Plans import work with plain arithmetic and no shared state. SplitRange does the cutting, and
 * the other range functions differ only in the block size and tail margin they hand to it. The
 * remaining functions turn a thread count, a cache size or source traits into a grid side, a strip
 * size or a driver. Sizes and thread counts are clamped first, so zero or negative input still
 * gives a usable plan.
 */
#include "ekimportblocks.h"

#include <algorithm>
#include <cmath>

namespace EKC {

namespace {

// The smallest block of a terrain level pass; a remainder of less than it (import workers) or of
// less than its quarter (level passes) joins the block before it.
const int kTerrainMinBlock = 8;

} // namespace

EKImportRanges SplitRange(int nFirst, int nLast, int nSize, double dTailMargin)
{
    EKImportRanges ranges;
    nSize = std::max(1, nSize);
    // An empty range (nLast below nFirst) gives no blocks. For 0 to 9 with size 4, margin 1 gives
    // (0,3), (4,7), (8,9), while margin 4 gives (0,3), (4,9), because the end 7 lies past 9 − 4.
    for (int nStart = nFirst; nStart <= nLast;)
    {
        int nEnd = nStart + nSize - 1;
        if (nEnd >= nLast || nEnd > nLast - dTailMargin)
            nEnd = nLast;
        ranges.emplace_back(nStart, nEnd);
        nStart = nEnd + 1;
    }
    return ranges;
}

EKImportRanges SplitQuarterRule(int nFirst, int nLast, int nSize)
{
    return SplitRange(nFirst, nLast, nSize, std::max(1, nSize) / 4.0);
}

EKImportRanges SplitHalfRule(int nFirst, int nLast, int nSize)
{
    return SplitRange(nFirst, nLast, nSize, std::max(1, nSize) * 0.5);
}

EKImportRanges TerrainImportBlocks(int nFirstBagCol, int nLastBagCol, int nThreads)
{
    const int nColumns = nLastBagCol - nFirstBagCol + 1;
    // The tail rule can leave fewer blocks than threads: columns 0 to 19 with 4 threads have size
    // 5 and become (0,4), (5,9), (10,19), as 14 lies past 19 − 8.
    return SplitRange(nFirstBagCol, nLastBagCol, std::max(1, nColumns / std::max(1, nThreads)), kTerrainMinBlock);
}

int TerrainPyramidGrid(int nThreads)
{
    const int G = int(std::sqrt(float(std::max(0, nThreads))));
    return G < 2 ? 2 : (G == 3 ? 4 : G);
}

EKImportRanges TerrainLevelBlocks(int nFirstBag, int nLastBag, int nGrid)
{
    const int nCount = nLastBag - nFirstBag + 1;
    const int nGridSide = std::max(1, nGrid);
    // The quotient is compared as a real number and rounded up: 33 bags on a grid of 4 give 8.25,
    // hence blocks of 9.
    const int nSize = kTerrainMinBlock > double(nCount) / nGridSide
                          ? kTerrainMinBlock
                          : int(std::ceil(double(nCount) / nGridSide));
    return SplitRange(nFirstBag, nLastBag, nSize, kTerrainMinBlock / 4);
}

EKImageStripPlan PlanImageStrips(uint64_t nTileBytes, float fCacheMiB, int nRowTiles)
{
    EKImageStripPlan plan;
    const double dCache = double(fCacheMiB) * 1024.0 * 1024.0;
    const double dTile = double(std::max<uint64_t>(1, nTileBytes));
    nRowTiles = std::max(1, nRowTiles);
    // The number of whole tile rows the cache holds. With 64 MiB and tiles of 196608 bytes, 341
    // tiles fit: a row of 100 gives 3.41, so strips of 3 rows; a row of 1000 gives 0.34, so one
    // row in chunks of 341.
    const double q = dCache / (dTile * nRowTiles);
    if (q > 0.5)
    {
        plan.nStripRows = std::max(1, int(std::lround(q)));
        plan.nChunkTiles = nRowTiles;
        return plan;
    }
    plan.nStripRows = 1;
    plan.nChunkTiles = std::max(1, int(dCache / dTile));
    return plan;
}

int PlanPixelStripRows(int nBandBytes, int nWidth, int nHeight, int nBands, float fCacheMiB)
{
    // Rounds the bits of a row up to 32-bit words: 5 pixels of 3 one-byte bands are 120 bits, so 4
    // words or 16 bytes.
    const uint64_t nRowBytes = 4 * ((uint64_t(std::max(1, nBandBytes)) * uint64_t(std::max(1, nWidth)) *
                                         uint64_t(std::max(1, nBands)) * 8 + 31) / 32);
    const double dRows = double(fCacheMiB) * 1024.0 * 1024.0 / double(nRowBytes);
    // Compared as doubles first, so a huge quotient is never converted to int.
    const int nRows = dRows >= double(nHeight) ? nHeight : int(dRows);
    return std::max(1, std::min(nRows, std::max(1, nHeight)));
}

EKImageImportDriver ChooseImageDriver(bool bMultiThread, int nRestricMode, int nBands, bool bNoValueFilter)
{
    if (!bMultiThread)
        return EKIID_SINGLE;
    // Pixel pushing is left for unrestricted sources that have more than 3 bands or use the
    // no-value filter.
    if (nRestricMode != 0 || (nBands <= 3 && !bNoValueFilter))
        return EKIID_BLOCKS;
    return EKIID_PIXELS;
}

int ImportBlockGrid(int nThreads)
{
    return std::max(1, int(std::sqrt(double(std::max(0, nThreads)))));
}

} // namespace EKC
