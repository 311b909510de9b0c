// EKImageAccessor, EKFileCaheImageAccessor: stores that fill a square image with the pixels of
// a longitude/latitude rectangle at a level.
#pragma once

#include <cstdint>

#include "ekrect.h"
#include "ekstring.h"
#include "ektilesdatacache.h"

namespace EKC {

class EKFeatureList;
class EKImageData;
class EKTileLayout;
class EKTileSImage;

// One tile store seen as an image source. The caller's image already has its size (count ×
// count), format and pixels; an accessor writes every sample with EKImageData::SetValue and
// sets m_bHasData when a sample came from a tile of the requested level.
class EKImageAccessor
{
public:
    EKImageAccessor();
    virtual ~EKImageAccessor() = default;

    EKImageAccessor(const EKImageAccessor&) = delete;
    EKImageAccessor& operator=(const EKImageAccessor&) = delete;

    // Samples count × count points from (west, south) to (east, north), one step for both
    // axes; row i of the image is latitude south + i·step. False when the rectangle passes a
    // pole, count is below 2 or the image does not hold count × count pixels.
    virtual bool GetImageData(EKImageData* pImage, int nLevel, double dNorth, double dSouth, double dWest,
                              double dEast, int nCount, bool bFallback) = 0;
    // No store fills an image through this form.
    virtual bool GetImageData(EKImageData* pImage, int n1, int n2, int n3, int n4, bool b) = 0;
    // The encoded bytes of one tile in new[] memory the caller deletes.
    virtual bool LoadRawData(int nLevel, int nRow, int nCol, unsigned char*& pBytes, uint32_t& nSize);
    virtual int ComputeSkyfoldEndLevel(int nTileSize);
    virtual int ComputeSkyfoldStartLevel(int nTileSize);

    const EKString& GetName() const { return m_strName; }
    const EKString& GetFileExt() const { return m_strFileExt; }
    void SetFileExt(const EKString& strExt) { m_strFileExt = strExt; }
    const EKRect2d& GetBounds() const { return m_bounds; }
    void SetBounds(const EKRect2d& bounds) { m_bounds = bounds; }
    const EKRect2d& GetRestrictedRegion() const { return m_restrictedRegion; }
    void SetRestrictedRegion(const EKRect2d& region) { m_restrictedRegion = region; }
    bool IsUseRestrictedRegion() const { return m_bUseRestrictedRegion; }
    void SetUseRestrictedRegion(bool bUse) { m_bUseRestrictedRegion = bUse; }
    // Kept for the manager's sake; no accessor reads it.
    void SetRestrictFeatureList(EKFeatureList* pList) { m_pRestrictFeatureList = pList; }

protected:
    // Most recently used tile records of this accessor (EKTileSImage), 10 of them.
    EKTileSDataCache m_tileCache;
    EKString m_strName;
    EKRect2d m_bounds{-180.0, 90.0, 180.0, -90.0};
    EKRect2d m_restrictedRegion;
    bool m_bUseRestrictedRegion = false;
    EKString m_strFileExt = "jpeg";
    EKFeatureList* m_pRestrictFeatureList = nullptr;
};

// Base of the concrete stores: answers nothing itself and holds the sampling loop they share.
class EKFileCaheImageAccessor : public EKImageAccessor
{
public:
    bool GetImageData(EKImageData* pImage, int nLevel, double dNorth, double dSouth, double dWest, double dEast,
                      int nCount, bool bFallback) override;
    bool GetImageData(EKImageData* pImage, int n1, int n2, int n3, int n4, bool b) override;
    bool LoadRawData(int nLevel, int nRow, int nCol, unsigned char*& pBytes, uint32_t& nSize) override;
    int ComputeSkyfoldEndLevel(int nTileSize) override;
    int ComputeSkyfoldStartLevel(int nTileSize) override;

    // A tile of a cache folder: "<folder>/<level>/<row>/<row>_<col>.<ext>", numbers of at
    // least four digits, a minus sign before the digits.
    static EKString CacheTilePath(const EKString& strFolder, int nLevel, int nRow, int nCol, const EKString& strExt);

protected:
    // The sampling of a rectangle at the layout's level nLevel. Parents are searched only with
    // bFallback and pixels of fewer than 4 bytes; a tile with fewer bytes per pixel than the
    // image gives opaque pixels.
    bool SampleRect(EKTileLayout& layout, EKImageData* pImage, int nLevel, double dNorth, double dSouth,
                    double dWest, double dEast, int nCount, bool bFallback);
    // The record filed under the request (level, row, column): from the cache, else read
    // (with its parents when bParents) and added to the cache. Owned by the cache, so valid
    // only until the next record is added.
    EKTileSImage* FindTile(EKTileLayout& layout, int nLevel, int nRow, int nCol, bool bParents);
};

} // namespace EKC
