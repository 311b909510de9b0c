// EKTerrainCacheToPyramid: packs a terrain cache (".gtt" and its ".gttz" bags) into one ".zrp".
#pragma once

#include <cstdint>

#include "ekarray.h"
#include "ekfeaturelist.h"
#include "ekleveindexlinfo.h"
#include "ekrasterimporter.h"
#include "ekrect.h"
#include "ekstring.h"
#include "ekzrpheader.h"
#include "ekzrpitembuilder.h"

namespace EKC {

class EKFeature;
class EKTerrainTileBag;

// One index entry per bag of every level; bags are copied byte for byte unless the restriction
// is on, when every sample outside the polygons is set to 0 and bags without data inside are
// left out. The polygons' box limits the pyramid's bounds even with the restriction off. The
// file is written under a temporary name and replaces the save path only after a finished run.
class EKTerrainCacheToPyramid : public EKZRPItemBuilder
{
public:
    EKTerrainCacheToPyramid();
    ~EKTerrainCacheToPyramid() override;
    EKTerrainCacheToPyramid(const EKTerrainCacheToPyramid& other);
    EKTerrainCacheToPyramid& operator=(const EKTerrainCacheToPyramid& other);

    void SetVersion(int nVersion) { m_header.SetVersion(nVersion); }
    void SetTileSampleSize(int nSize) { m_header.SetTileSampleSize(nSize); }
    void SetTileFileType(EKETileFileType eType) { m_header.SetTileFileType(eType); }
    void SetTileBagInfo(int nBagRows, int nBagCols) { m_header.SetTileBagInfo(nBagRows, nBagCols); }
    void SetGeoReferenceType(EKEGeoReferenceType eType) { m_header.SetGeoReferenceType(eType); }
    void SetGeoGridType(EKEGeoGridType eType) { m_header.SetGeoGridType(eType); }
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

    void SetSavePath(const EKString& strPath) { m_strSavePath = strPath; }
    void SetCachePath(const EKString& strPath) { m_strCachePath = strPath; }
    const EKString& GetCachePath() const { return m_strCachePath; }
    // Without the dot.
    void SetCacheTileFileExt(const EKString& strExt) { m_strCacheTileFileExt = strExt; }
    const EKString& GetCacheTileFileExt() const { return m_strCacheTileFileExt; }
    void SetUseRestrictedRegion(bool bUse) { m_bUseRestrictedRegion = bUse; }
    // Replaces the polygons with those of the list (folders entered; other geometry skipped).
    void SetRestrictedRegions(EKFeatureList* pList);
    void AddFetureListToRestricRange(EKFeatureList* pList);
    void AddFetureToRestricRange(EKFeature* pFeature);
    const EKRect2d& GetRestrictedRange() const { return m_restrictedRange; }

    // Reads a cache description into the header (tile size, bag shape, bounds, levels), the
    // cache folder and the extension; children are looked for in order, each after the one
    // found before. False, with nothing changed, when it cannot be loaded or has no
    // "DataDefine" root.
    bool LoadGTT(const EKString& strPath);

    // False when the header cannot size an index, the polygons leave no range inside the
    // bounds, no level has a bag, the file cannot be written, or on a cancel; an older file at
    // the save path then stays as it was.
    bool Convert();

    // Bags of all levels of the header (levels with an inverted range count 0).
    uint64_t CaclTotalTiles() const;
    void CalcIndexLevelInfo();
    void GetRC(int& nRow, int& nCol, double dLon, double dLat, int nLevel) const;
    void GetDestTileBounds(EKRect2d& bounds, int nLevel, int nRow, int nCol) const;
    // File offset of a bag's index entry (CalcIndexLevelInfo first).
    uint64_t GetIndexPos(int nLevel, int nRow, int nCol) const;
    // 0 when the bag does not load or holds no data inside the restriction; else 2 with the
    // masked bag, saved, in new[] memory in pOut.
    int GetRegionValidTerrainData(EKTerrainTileBag* pBag, const EKRect2d& bounds, unsigned char*& pOut,
                                  unsigned int& nSize);
    bool IsPointInRestricRegion(double dLon, double dLat) const { return m_clipper.IsPointInRestricRegion(dLon, dLat); }
    // All four corners inside.
    bool IsBoundsInRestricRegion(const EKRect2d& bounds) const { return m_clipper.IsBoundsInRestricRegion(bounds); }

private:
    // The region tests read the current range and polygons.
    void UpdateClipper();
    unsigned char* ReadBag(int nLevel, int nRow, int nCol, uint32_t& nLength);

    EKZRPHeader m_header;
    EKString m_strSavePath;
    EKString m_strCachePath;
    EKString m_strCacheTileFileExt = "gttz";
    bool m_bUseRestrictedRegion = false;
    EKRect2d m_restrictedRange;
    EKFeatureList m_restrictPolygons;
    EKArray<EKLeveIndexlInfo> m_levelIndexInfo;
    int m_nIndexEntrySize = 12;
    EKRasterImporter m_clipper;
};

} // namespace EKC
