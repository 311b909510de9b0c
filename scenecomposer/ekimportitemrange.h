// EKImportItemRange: the level, tile range and terrain bag layout of one import worker.
#pragma once

#include "ekrasterimporttypes.h"

namespace EKC {

// The tile range of the level (image workers: their own tiles) and, for terrain, the level's
// bag range, the worker's own bags and the tiles a bag holds across and up.
struct EKImportItemRange
{
    int nLevel = 0;
    int nBeginRow = 0;
    int nEndRow = 0;
    int nBeginCol = 0;
    int nEndCol = 0;
    int nLevelBeginBagCol = 0;
    int nLevelEndBagCol = 0;
    int nLevelBeginBagRow = 0;
    int nLevelEndBagRow = 0;
    int nBeginBagRow = 0;
    int nEndBagRow = 0;
    int nBeginBagCol = 0;
    int nEndBagCol = 0;
    int nBagTileCols = 4;
    int nBagTileRows = 4;

    void SetProcessRange(int level, int beginRow, int endRow, int beginCol, int endCol)
    {
        nLevel = level;
        nBeginRow = beginRow;
        nEndRow = endRow;
        nBeginCol = beginCol;
        nEndCol = endCol;
    }

    // The ten values in the order the import drivers pass them.
    void SetTerrainImportParam(int levelBeginBagCol, int levelEndBagCol, int levelBeginBagRow, int levelEndBagRow,
                               int beginBagRow, int endBagRow, int beginBagCol, int endBagCol, int bagTileCols,
                               int bagTileRows)
    {
        nLevelBeginBagCol = levelBeginBagCol;
        nLevelEndBagCol = levelEndBagCol;
        nLevelBeginBagRow = levelBeginBagRow;
        nLevelEndBagRow = levelEndBagRow;
        nBeginBagRow = beginBagRow;
        nEndBagRow = endBagRow;
        nBeginBagCol = beginBagCol;
        nEndBagCol = endBagCol;
        nBagTileCols = bagTileCols > 1 ? bagTileCols : 1;
        nBagTileRows = bagTileRows > 1 ? bagTileRows : 1;
    }

    // The record of the worker's file: image tiles of the tile range, or the worker's own bags.
    EKSLevelRangeTileFile LevelRangeTileFile(bool bImage, const EKString& strPath) const
    {
        EKSLevelRangeTileFile file;
        file.nLevel = nLevel;
        file.strPath = strPath;
        file.nBeginRow = bImage ? nBeginRow : nBeginBagRow;
        file.nEndRow = bImage ? nEndRow : nEndBagRow;
        file.nBeginCol = bImage ? nBeginCol : nBeginBagCol;
        file.nEndCol = bImage ? nEndCol : nEndBagCol;
        return file;
    }
};

} // namespace EKC
