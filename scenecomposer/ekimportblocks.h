// How the import drivers cut a level or a raster into work: strips, chunks, blocks and the
// driver that suits a source.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace EKC {

// Inclusive (first, last) pairs in order.
typedef std::vector<std::pair<int, int>> EKImportRanges;

// Blocks of nSize from nFirst; a block whose end would pass nLast − dTailMargin takes the rest.
EKImportRanges SplitRange(int nFirst, int nLast, int nSize, double dTailMargin);

// Blocks of nSize from nFirst; a block whose end would pass nLast − nSize / 4 takes the rest, so
// a remainder of less than a quarter block joins the block before it.
EKImportRanges SplitQuarterRule(int nFirst, int nLast, int nSize);

// Blocks of nSize from nFirst; a block after which less than half a block would remain takes
// the rest.
EKImportRanges SplitHalfRule(int nFirst, int nLast, int nSize);

// Worker blocks of terrain bag columns: floor(columns / threads) each, at least 1; a block whose
// end passes the last column − 8 takes the rest.
EKImportRanges TerrainImportBlocks(int nFirstBagCol, int nLastBagCol, int nThreads);
// Side of the grid of a terrain level pass: trunc(sqrt(threads)), 2 below 2 and 4 for 3.
int TerrainPyramidGrid(int nThreads);
// Blocks of bag rows or columns of a terrain level pass: 8 bags when 8 > count / grid, else
// ceil(count / grid); a block whose end passes the last bag − 2 takes the rest.
EKImportRanges TerrainLevelBlocks(int nFirstBag, int nLastBag, int nGrid);

// Strips of whole tile rows for the block driver: nStripRows rows of the whole width, or, when
// the cache holds at most half a tile row, strips of one row cut into chunks of nChunkTiles.
struct EKImageStripPlan
{
    int nStripRows = 1;
    int nChunkTiles = 1;
};

// nTileBytes: bytes of one tile's source pixels; fCacheMiB: the thread cache; nRowTiles: tiles
// in a row of the finest level. A chunk holds at least one tile.
EKImageStripPlan PlanImageStrips(uint64_t nTileBytes, float fCacheMiB, int nRowTiles);

// Pixel rows per strip of the pixel-push driver: the rows of fCacheMiB, whole 4-byte words a
// row, at least 1 and at most the raster's height.
int PlanPixelStripRows(int nBandBytes, int nWidth, int nHeight, int nBands, float fCacheMiB);

enum EKImageImportDriver
{
    EKIID_SINGLE = 0,  // one thread, tile by tile from the source
    EKIID_BLOCKS = 1,  // blocks of whole tiles (EKRasterImportThread2)
    EKIID_PIXELS = 2   // pixels pushed into cached tiles (EKRasterImportThread3)
};

EKImageImportDriver ChooseImageDriver(bool bMultiThread, int nRestricMode, int nBands, bool bNoValueFilter);

// Side of the square grid of blocks a level is cut into: trunc(sqrt(threads)), at least 1.
int ImportBlockGrid(int nThreads);

} // namespace EKC
