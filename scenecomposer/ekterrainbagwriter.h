// EKTerrainBagWriter: fills one terrain bag of 4 × 4 tiles and saves it as a pyramid blob.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "ekterraindata.h"

namespace EKC {

struct EKImportItemRange;

// A new tile (row, column) of the next finer level the caller deletes, or null.
typedef std::function<EKTerrainData*(int nRow, int nCol)> EKChildTileLoader;

// The tiles of a bag that lie inside its level's tile range, as positions inside the bag; a bag
// at the edge of the range holds only those.
struct EKBagTileSpan
{
    int nFirstRow = 0;
    int nLastRow = -1;
    int nFirstCol = 0;
    int nLastCol = -1;

    int Rows() const { return nLastRow - nFirstRow + 1; }
    int Cols() const { return nLastCol - nFirstCol + 1; }
    bool IsEmpty() const { return nLastRow < nFirstRow || nLastCol < nFirstCol; }
};

// The span of bag (bag row, bag column) of the range's level.
EKBagTileSpan BagTileSpan(const EKImportItemRange& range, int nBagRow, int nBagCol);

// Heights of the present tiles gathered tile after tile into a float staging grid, then scaled
// into 16-bit samples and saved with compression type 1. One writer serves many bags.
class EKTerrainBagWriter
{
public:
    // T samples per tile side, bags of nBagRows × nBagCols tiles.
    EKTerrainBagWriter(int T, int nBagRows, int nBagCols);

    bool IsValid() const { return m_staging.HasData() && m_samples.HasData() && m_composite.HasData(); }
    // Zeroes the staging grid for a new bag.
    void Begin();
    // Copies a T × T tile of heights to tile place nTile.
    void SetTile(int nTile, const EKTerrainData& tile);
    // Copies the T × T window of grid whose first sample is (nRow, nCol) to tile place nTile.
    void SetTileFromGrid(int nTile, const EKTerrainData& grid, int nRow, int nCol);
    // Resamples tile (row, column) of a level from its four children of the next finer level,
    // each a new grid from load (null when missing; missing ones count as zero), into tile place
    // nTile. False, leaving the place alone, when all four are missing.
    bool AddParentTile(int nTile, int nRow, int nCol, const EKChildTileLoader& load);
    // Saves the first nTiles tiles as bag (level, bag row, bag column) with the span's layout;
    // the scale comes from the largest absolute height. False when compression or saving fails.
    bool Save(int nLevel, int nBagRow, int nBagCol, const EKBagTileSpan& span, int nTiles,
              std::vector<unsigned char>& blob);

private:
    // Where tile place nTile's samples go in the staging grid.
    float* TileSamples(int nTile);

    int m_nT;
    EKTerrainData m_staging;
    EKTerrainData m_samples;
    EKTerrainData m_composite;
};

} // namespace EKC
