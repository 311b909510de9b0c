#include "ekimportblocks.h"

#include <algorithm>
#include <cmath>

namespace EKC {

namespace {

// Blocks of nSize from nFirst; a block for whose end takesRest(end) holds ends at nLast.
template <class TakesRest>
EKImportRanges Split(int nFirst, int nLast, int nSize, TakesRest takesRest)
{
    EKImportRanges ranges;
    nSize = std::max(1, nSize);
    for (int nStart = nFirst; nStart <= nLast;)
    {
        int nEnd = nStart + nSize - 1;
        if (nEnd >= nLast || takesRest(nEnd))
            nEnd = nLast;
        ranges.emplace_back(nStart, nEnd);
        nStart = nEnd + 1;
    }
    return ranges;
}

} // namespace

EKImportRanges SplitQuarterRule(int nFirst, int nLast, int nSize)
{
    const double dLimit = nLast - std::max(1, nSize) / 4.0;
    return Split(nFirst, nLast, nSize, [&](int nEnd) { return nEnd > dLimit; });
}

EKImportRanges SplitHalfRule(int nFirst, int nLast, int nSize)
{
    const double dHalf = std::max(1, nSize) * 0.5;
    return Split(nFirst, nLast, nSize, [&](int nEnd) { return dHalf > double(nLast) - nEnd; });
}

EKImageStripPlan PlanImageStrips(uint64_t nTileBytes, float fCacheMiB, int nRowTiles)
{
    EKImageStripPlan plan;
    const double dCache = double(fCacheMiB) * 1024.0 * 1024.0;
    const double dTile = double(std::max<uint64_t>(1, nTileBytes));
    nRowTiles = std::max(1, nRowTiles);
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
    const uint64_t nRowBytes = 4 * ((uint64_t(std::max(1, nBandBytes)) * uint64_t(std::max(1, nWidth)) *
                                         uint64_t(std::max(1, nBands)) * 8 + 31) / 32);
    const double dRows = double(fCacheMiB) * 1024.0 * 1024.0 / double(nRowBytes);
    const int nRows = dRows >= double(nHeight) ? nHeight : int(dRows);
    return std::max(1, std::min(nRows, std::max(1, nHeight)));
}

EKImageImportDriver ChooseImageDriver(bool bMultiThread, int nRestricMode, int nBands, bool bNoValueFilter)
{
    if (!bMultiThread)
        return EKIID_SINGLE;
    if (nRestricMode != 0 || (nBands <= 3 && !bNoValueFilter))
        return EKIID_BLOCKS;
    return EKIID_PIXELS;
}

int ImportBlockGrid(int nThreads)
{
    return std::max(1, int(std::sqrt(double(std::max(0, nThreads)))));
}

} // namespace EKC
