// EKTerrainCacheSource: the engine's own terrain caches as a raster source.
#pragma once

#include "ekrastersource.h"

namespace EKC {

// Reads a terrain cache: a ".gtt" description (root "DataDefine": FileSize, BagSubRows,
// BagSubCols, LocalPath, FileExt and Range with west, east, south, north, levelBegin,
// levelEnd) over the bag folders LocalPath/L/Y/X.gttz, or a single ".gttz" bag, placed by its
// folders L/Y and name X (blocks as a description in the cache folder says, else 4 × 4 tiles). Tiles are numbered as the cache writer numbers
// them: at level L a tile spans d = 360 / 2^L degrees, rows counted northward from latitude
// −180 and columns eastward from longitude −180.
class EKTerrainCacheSource : public EKRasterSource
{
public:
    EKTerrainCacheSource();

    EKString GetPuginName() override;
    unsigned char IsValid() override;
    int GetBeginLevel() override;
    int GetEndLevel() override;
    int GetLatLonBeginLevel() override;
    int GetLatLonEndLevel() override;
    unsigned char HasLevelData(int nLevel) override;
    // The cache's own levels, whatever the tile size.
    unsigned char ComputeTQLatLonLevel(int& nBeginLevel, int& nEndLevel, int nTileSize, int nMinPixels) override;
    unsigned char Open(const EKString& strPath) override;
    unsigned char OpenForRead(const EKString& strPath) override;
    void Close() override;
    // A new grid of heights (data format 4) the caller owns, read from the tile's bag.
    GetchResult FetchTerrainData(EKTerrainData*& pOutTerrain, int nLevel, int nRow, int nCol) override;
    using EKRasterSource::FetchTerrainData;

    // Whether ext (with its dot, any case) names a terrain cache file.
    static bool IsCacheExt(const EKString& ext);

private:
    bool OpenDescription(const EKString& path);
    bool OpenBag(const EKString& path);
    // The tile's bag file, or "" outside the cache.
    EKString BagPath(int nLevel, int nRow, int nCol) const;
    void SetTileBounds(int nLevel, int nFirstRow, int nLastRow, int nFirstCol, int nLastCol);

    EKString m_strBagFolder; // with its trailing "/"; empty for a single bag
    int m_nSamples = 33;
    int m_nBagRows = 4;
    int m_nBagCols = 4;
    int m_nBeginLevel = 0;
    int m_nEndLevel = 0;
    // Bag row and column of a single opened bag; -1 otherwise.
    int m_nSingleBagRow = -1;
    int m_nSingleBagCol = -1;
};

} // namespace EKC
