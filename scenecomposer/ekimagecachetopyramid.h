// EKImageCacheToPyramid: packs image accessors or a tile folder of the system's layout into
// one ".zrp" pyramid file.
#pragma once

#include <cstdint>
#include <vector>

#include "ekarray.h"
#include "ekfeaturelist.h"
#include "ekimageaccessormanager.h"
#include "ekleveindexlinfo.h"
#include "ekrasterimporter.h"
#include "ekzrpheader.h"
#include "ekzrpitembuilder.h"

namespace EKC {

class EKImageAccessor;
class EKImageData;

// Source kinds 0 and 3 read the accessors, kind 1 the cache a ".git" description names. With
// the restriction in use, tiles outside the restriction rectangle are skipped and tiles that
// cross it or its polygons are made transparent outside (PNG and ZMQ tiles only). The file is
// written under a temporary name and replaces the save path only after a finished run.
class EKImageCacheToPyramid : public EKZRPItemBuilder
{
public:
    EKImageCacheToPyramid() = default;
    ~EKImageCacheToPyramid() override;

    EKImageCacheToPyramid(const EKImageCacheToPyramid&) = delete;
    EKImageCacheToPyramid& operator=(const EKImageCacheToPyramid&) = delete;

    void SetVersion(int nVersion) { m_header.SetVersion(nVersion); }
    void SetTileSampleSize(int nSize) { m_header.SetTileSampleSize(nSize); }
    void SetTileFileType(EKETileFileType eType) { m_header.SetTileFileType(eType); }
    void SetTileBagInfo(int nBagRows, int nBagCols) { m_header.SetTileBagInfo(nBagRows, nBagCols); }
    void SetGeoReferenceType(int nType) { m_header.SetGeoReferenceType(EKEGeoReferenceType(nType)); }
    void SetL0TileInfo(double v0, double v1, double v2, double v3, double v4, double v5)
    {
        m_header.SetL0TileInfo(v0, v1, v2, v3, v4, v5);
    }
    void SetConvertRange(double dWest, double dSouth, double dEast, double dNorth, int nBeginLevel, int nEndLevel)
    {
        m_header.SetConvertRange(dWest, dSouth, dEast, dNorth, nBeginLevel, nEndLevel);
    }
    void SetPyramidHeader(const EKZRPHeader& header) { m_header = header; }
    const EKZRPHeader& GetPyramidHeader() const { return m_header; }
    // Stored only; the grid kind becomes longitude/latitude either way.
    void SetConvertToLatLon(bool bLatLon);

    void SetSavePath(const EKString& strPath) { m_strSavePath = strPath; }
    void SetCachePath(const EKString& strPath) { m_strCachePath = strPath; }
    const EKString& GetCachePath() const { return m_strCachePath; }
    // Without the dot.
    void SetCacheTileFileExt(const EKString& strExt) { m_strCacheTileFileExt = strExt; }
    const EKString& GetCacheTileFileExt() const { return m_strCacheTileFileExt; }
    void SetSrcCacheType(int nType) { m_nSrcCacheType = nType; }
    void SetUseRestrictedRegion(bool bUse) { m_bUseRestrictedRegion = bUse; }
    // Copies the polygons of the list (folders entered to any depth); the restriction
    // rectangle becomes their bounds.
    void SetRestrictedRegions(EKFeatureList* pList);
    // Takes the accessor; null is ignored.
    void AddImageAccessor(EKImageAccessor* pAccessor) { m_accessorManager.AddImageAccessor(pAccessor); }

    // Reads a ".git" description: tile size, cache folder, tile extension, bounds and levels.
    // False, with nothing changed, when it cannot be read or its values cannot make a pyramid
    // (levels 0–30, begin ≤ end, finite bounds within ±360°, a tile size an image can have).
    bool LoadGIT(const EKString& strPath);

    // False for source kind 2 or above, a header that cannot size an index, a file that cannot
    // be written, or a cancel; an older file at the save path then stays as it was.
    bool Convert();

private:
    // The encoded tile from the accessors or from the cache, in new[] memory; null for none.
    unsigned char* ConvertGoogleCache(int nLevel, const EKRect2d& bounds, uint32_t& nLength);
    unsigned char* ConvertOrvantaCache(int nLevel, int nRow, int nCol, const EKRect2d& bounds, uint32_t& nLength);
    bool IsClippingType() const;
    // 1 when the tile lies wholly in the region (keep the bytes); 0 for nothing to keep or
    // bytes that do not decode; 2 with the clipped tile in pOut.
    int GetRegionValidImageData(const unsigned char* pBytes, uint32_t nLength, const EKString& strSrcExt,
                                const EKRect2d& bounds, unsigned char*& pOut, unsigned int& nOutLength,
                                const EKString& strExt);
    // 0 when no pixel is kept, else 2 with the clipped tile in pOut.
    int GetRegionValidImageData(const EKImageData* pImage, const EKRect2d& bounds, unsigned char*& pOut,
                                unsigned int& nOutLength, const EKString& strExt);
    bool IsBoundsInRestricRegion(const EKRect2d& bounds) const { return m_clipper.IsBoundsInRestricRegion(bounds); }
    bool IsPointInRestricRegion(double dLon, double dLat) const
    {
        return m_clipper.IsPointInRestricRegion(dLon, dLat);
    }

    EKZRPHeader m_header;
    EKString m_strSavePath;
    EKString m_strCachePath;
    EKString m_strCacheTileFileExt = "jpeg";
    int m_nSrcCacheType = 0;
    bool m_bConvertToLatLon = true;
    bool m_bUseRestrictedRegion = false;
    EKRect2d m_restrictedRegion;
    std::vector<unsigned char> m_rgbBuffer;
    std::vector<unsigned char> m_rgbaBuffer;
    EKImageAccessorManager m_accessorManager;
    EKFeatureList m_restrictFeatureList;
    EKArray<EKLeveIndexlInfo> m_levelIndexInfo;
    int m_nIndexEntrySize = 12;
    // The region tests and pixel clipping the raster import uses, set up by Convert.
    EKRasterImporter m_clipper;
    EKString m_strTargetExt;
    EKString m_strSrcExt;
};

} // namespace EKC
