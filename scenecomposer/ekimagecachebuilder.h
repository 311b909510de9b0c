// EKImageCacheBuilder: cuts one raster file into a tile folder on the 180° grid.
#pragma once

#include <cstdint>

#include "ekbuilderdataprocessor.h"
#include "ekpixelformat.h"
#include "ekrect.h"
#include "ekstring.h"

namespace EKC {

class EKImageData;
class EKRasterSource;

// Tiles of level L span 180 / 2^L degrees, columns from longitude −180 and rows from latitude
// −90 (two tiles at level 0), stored as "<save>/<title>/<level>/<row>/<row>_<col><type>". The
// finest level comes from the raster accessor plug-in that serves the file's extension; every
// coarser level is the four children put together and scaled down.
class EKImageCacheBuilder : public EKBuilderDataProcessor
{
public:
    EKImageCacheBuilder() = default;
    // Deletes the accessor of the last Build.
    ~EKImageCacheBuilder() override;

    EKImageCacheBuilder(const EKImageCacheBuilder&) = delete;
    EKImageCacheBuilder& operator=(const EKImageCacheBuilder&) = delete;

    // Trailing "/" characters are dropped.
    void SetSavePath(const EKString& strPath);
    void SetTIFFName(const EKString& strPath) { m_strTIFFName = strPath; }
    // With its dot; ".png" (any case) gives 4-byte tiles, any other type 3-byte ones.
    void SetTileFileType(EKString strType) { m_strTileFileType = strType; }
    void SetTileSampleSize(int nSize) { m_nTileSampleSize = nSize; }
    int GetTileSampleSize() const { return m_nTileSampleSize; }

    // Runs the whole job on the calling thread. False when no raster accessor serves the file,
    // it does not open or has no bands, the tile size cannot make an image, or a cancel came
    // while the finest level was cut (the tiles written stay). A cancel while the coarser
    // levels are built only leaves out the final progress report.
    bool Build();

private:
    bool ImportLatLonImgData(EKRasterSource* pSource);
    void BuildImgPyramid(int nFirstLevel, int nLastLevel, int nTileSize, enumPixelFormat ePixelFormat,
                         uint64_t nDone, uint64_t nTotal, const EKString& strTileFileType);
    // Tiles of the levels inside the bounds.
    static uint64_t CalcKVLatLonGridTotalTiles(const EKRect2d& bounds, int nFirstLevel, int nLastLevel);
    static void CalcTileBounds(EKRect2d& bounds, int nLevel, int nRow, int nCol);
    // The tile holding a point, inside the level's grid.
    static void GetDestRC(int& nRow, int& nCol, double dLon, double dLat, int nLevel);
    // The first and last tile of the bounds; an east or north edge on a tile border belongs to
    // the tile before it.
    static void GetTileRange(const EKRect2d& bounds, int nLevel, int& nFirstRow, int& nFirstCol, int& nLastRow,
                             int& nLastCol);
    EKString GetTilePath(int nLevel, int nRow, int nCol) const;
    // The decoded tile (the caller's), or null when there is none.
    EKImageData* LoadImageData(int nLevel, int nRow, int nCol, const EKString& strTileFileType, int nUnused) const;
    void Report(uint64_t nDone, uint64_t nTotal) const;

    EKString m_strSavePath;
    EKString m_strTIFFName;
    EKString m_strTileFileType = ".jpg";
    EKRasterSource* m_pRasterSource = nullptr;
    int m_nTileSampleSize = 256;
};

} // namespace EKC
