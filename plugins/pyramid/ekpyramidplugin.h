// EKPyramidPlugin: the raster accessor for the system's own ".zrp" tile pyramid files.
#pragma once

#include <cstdint>

#include "ekarray.h"
#include "ekfstream.h"
#include "ekleveindexlinfo.h"
#include "ekmutex.h"
#include "ekrastersource.h"
#include "ekterrainbagmemcache.h"
#include "ekzrpheader.h"

namespace EKC {

// Reads the stored tiles of a pyramid by level, row and column of the longitude/latitude grid:
// image tiles decoded by the file's tile type, terrain tiles as 33 × 33 grids out of cached bags.
// Nothing stays open between calls; fetches may come from several threads at once.
//
// File: the 180-byte EKZRPHeader, at byte 180 the u64 index size (12 × entries), from byte 188
// one entry per item (u64 blob offset, u32 blob length, 0 = no blob), level by level from the
// begin level, rows from the south, columns from the west; items are bags of bag rows × bag
// columns tiles (1 × 1 for images). All numbers little-endian.
class EKPyramidPlugin : public EKRasterSource
{
public:
    EKPyramidPlugin();
    ~EKPyramidPlugin() override;

    EKPyramidPlugin(const EKPyramidPlugin&) = delete;
    EKPyramidPlugin& operator=(const EKPyramidPlugin&) = delete;

    EKString GetPuginName() override;

    // Nothing to do: the file is never held open between reads.
    void Release() override;
    void Close() override;
    unsigned char IsValid() override;
    int GetBeginLevel() override;
    int GetEndLevel() override;
    int GetLatLonBeginLevel() override;
    int GetLatLonEndLevel() override;
    unsigned char HasLevelData(int nLevel) override;
    EKString GetProjectionRef() override;
    EKString ExportProjectionRefToWkt() override;
    EKString ExportProjectionRefToProj4() override;
    unsigned char LoadProjectionFromESRIFile(const EKString& strPrjFile) override;
    unsigned char ImportProjectionRefFromWkt(const char* pszWkt) override;
    unsigned char ImportProjectionRefFromESRI(const char* pszEsri) override;
    unsigned char ImportProjectionRefFromProj4(const char* pszProj4) override;

    // Reads and checks the header and the index layout. False for a missing or short file, a
    // header with levels outside 0…30, bounds that are not finite, beyond ±360° or inverted,
    // bags smaller than 1 × 1, or an index that does not match the level ranges or runs past the
    // end of the file. IsOpened() is true only after it returned true.
    unsigned char OpenForRead(const EKString& strPath) override;

    // Rectangle forms read nothing.
    GetchResult FetchImageData(EKImageData* pImage, EKImageData*& pOutImage, const EKRect2d& rect,
                               int* pBandOrder, unsigned char bRowFlag) override;
    // A new decoded tile the caller deletes (EKGR_DELIVERED), or null (EKGR_NOTHING) outside
    // the levels or bounds, for an empty entry or a blob that does not decode.
    GetchResult FetchImageData(EKImageData*& pOutImage, int nLevel, int nRow, int nCol) override;
    GetchResult FetchTerrainData(EKTerrainData* pTerrain, const EKRect2d& rect, unsigned char bRowFlag) override;
    // A new 33 × 33 grid the caller deletes, taken from the tile's bag (decoded once and cached).
    GetchResult FetchTerrainData(EKTerrainData*& pOutTerrain, int nLevel, int nRow, int nCol) override;
    // The stored blob of an item (for terrain, row and column are bag indices) in new[] bytes the
    // caller frees with delete[]. False, with null bytes and size 0, for an item outside the
    // levels or the level's rectangle, an empty entry, or a blob that does not lie inside the file.
    unsigned char LoadRawData(int nLevel, int nRow, int nCol, unsigned char*& pBytes, unsigned int& nSize) override;

    // Added after the base's virtuals, as in the GDAL raster plug-in; reads nothing here.
    virtual GetchResult QucikFetchImageData(EKImageData* pImage, EKImageData*& pOutImage, const EKRect2d& rect,
                                            int* pBandOrder, unsigned char bRowFlag);

    // The header's geo-reference type. Hides the base member, which stays EKGRT_LATLON for
    // callers holding the reader as EKRasterSource.
    EKEGeoReferenceType GetGeoReferenceType();

protected:
    // The header's figures alone, as the index check computes them; nothing calls them, they are
    // kept for the tools that lay out or inspect a pyramid.
    // Items of all levels.
    uint64_t CaclTotalTiles();
    // The level records, the begin level's entries starting at the index-size position + 8.
    void CalcIndexLevelInfo(EKArray<EKLeveIndexlInfo>& records);
    // File position of the entry of item (level, row, col); 0 outside the levels.
    uint64_t GetIndexPos(int nLevel, int nRow, int nCol);

    // Bag row and column of the tile holding (lon, lat) at a level; untouched for a grid type
    // other than 0.
    void GetBagRC(int& nBagRow, int& nBagCol, double dLon, double dLat, int nLevel);

private:
    unsigned char LoadIndexLevelInfo();
    // Records of the levels begin..end from GetBagRC, the begin level's entries from
    // nFirstEntryPos on; answers the entry count and sets the index end (both saturated).
    uint64_t CalcLevelRecords(EKArray<EKLeveIndexlInfo>& records, uint64_t nFirstEntryPos, uint64_t& nIndexEnd);
    // Level inside begin..end and a record for it.
    bool HasLevelRecord(int nLevel) const;
    // Both false unless (level, row, col) lies on the file's levels and bounds.
    bool IsTileInFile(int nLevel, int nRow, int nCol);
    EKImageData* LoadImageData(int nLevel, int nRow, int nCol, const EKString& strExt);
    EKTerrainData* LoadTerrainData(int nLevel, int nRow, int nCol);
    // LoadRawData without the lock; the caller holds m_Mutex.
    bool ReadRawData(int nLevel, int nRow, int nCol, unsigned char*& pBytes, unsigned int& nSize);

    EKZRPHeader m_Header;
    EKArray<EKLeveIndexlInfo> m_LevelIndexInfo;
    EKTerrainBagMemCache m_TerrainBagCache;
    EKFStream m_Stream;
    EKString m_strTileExt;
    // Plain (never locked twice by one thread): guards m_Stream, the bag cache's lookups and
    // insertions and m_nCachedBags.
    EKMutex m_Mutex{0};
    // Bags inserted since the cache was last emptied.
    int m_nCachedBags = 0;
};

} // namespace EKC
