// EKRasterMerge: merges several raster sources into one new image or terrain pyramid file.
#pragma once

#include <cstdint>
#include <memory>

#include "ekarray.h"
#include "ekbuilderdataprocessor.h"
#include "ekgridlevelinfo.h"
#include "ekleveindexlinfo.h"
#include "eklist.h"
#include "ekpixelformat.h"
#include "ekrect.h"
#include "ekstring.h"
#include "ekterrainbagmemcache.h"
#include "ekzrpheader.h"

namespace EKC {

class EKFStream;
class EKImageData;
class EKRasterSource;
class EKTerrainData;
class EKZRPLayoutWriter;

// One source's place in a merge: its bounds, levels and, indexed by level from 0 to its end
// level, its tile rectangle at each level from its begin level on.
struct EKSGridLevelsInfo
{
    EKRect2d bounds;
    int nBeginLevel = 0;
    int nEndLevel = -1;
    EKArray<EKGridLevelInfo> levels;
};

// Tiles of each level come from every source that reaches them: a source's own tile at the
// levels it holds, else the tile rebuilt from the four merged tiles below. Later sources lie
// over earlier ones. The file is written under a working name and put at the save path only
// by a run that finished; runs on the caller's thread, cancelled through SetEscape.
class EKRasterMerge : public EKBuilderDataProcessor
{
public:
    EKRasterMerge();
    ~EKRasterMerge() override;

    EKRasterMerge(const EKRasterMerge&) = delete;
    EKRasterMerge& operator=(const EKRasterMerge&) = delete;

    // Not owned, never deleted here.
    void AddRasterSource(EKRasterSource* pSource) { m_sources.AddTail(pSource); }
    // Removes the entry at that 0-based list position, if there is one.
    void RemoveRasterSource(int nIndex);
    void RemoveAllDataAccessor() { m_sources.RemoveAll(); }
    EKList<EKRasterSource*>* GetDataAccessorList() { return &m_sources; }

    void SetSavePath(const EKString& strPath) { m_strSavePath = strPath; }
    // 0 off; 1 no-value pixels give way where tiles overlap; 2 also filters them out of every
    // finished tile.
    void SetUseNoValueFilterMode(int nMode) { m_nNoValueFilterMode = nMode; }
    void SetConvertToLatLon(bool bConvert);
    void SetGeoReferenceType(EKEGeoReferenceType eType) { m_header.SetGeoReferenceType(eType); }
    void SetGeoGridType(EKEGeoGridType eType) { m_header.SetGeoGridType(eType); }
    void SetVersion(int nVersion) { m_header.SetVersion(nVersion); }
    void SetTileSampleSize(int nSize) { m_header.SetTileSampleSize(nSize); }
    void SetTileFileType(EKETileFileType eType) { m_header.SetTileFileType(eType); }
    void SetTileBagInfo(int nBagRows, int nBagCols) { m_header.SetTileBagInfo(nBagRows, nBagCols); }
    void SetL0TileInfo(double v0, double v1, double v2, double v3, double v4, double v5)
    {
        m_header.SetL0TileInfo(v0, v1, v2, v3, v4, v5);
    }
    // Back to the state after construction; the sources are not deleted.
    void Clear();

    // False when the convert-to-lat/lon flag is off, no source takes part, the file cannot be
    // written or the run was cancelled; the save path is then left as it was.
    bool MergeToZRPImage();
    bool MergeToZRPTerrain();

    // The no-value colour (B, G, R, A).
    unsigned char m_noValueBGRA[4] = {0, 0, 0, 0};
    // Written by the viewer for terrain merges; no merge reads it.
    double m_noValue = -9999.0;
    // The tolerance of the final no-value filter of mode 2.
    double m_noValueTolerance = 0.0;

private:
    bool MergeLatLonImgData();
    bool MergeLatLonTerrainData();
    // The header's levels and bounds, and one record per list entry (empty for a source that
    // takes no part). False when no source takes part.
    bool CalcLatLonGridLevelsRange(int nTileSize, int nFactor);
    // Opens the working file with the header and a zero index of nEntries; false when it fails.
    bool BeginFile(uint64_t nEntries);
    // Commits a finished run, discards any other; sends the final progress after a commit.
    bool EndFile(bool bFinished);
    // Whether the entry takes part at level L; its record then in pRecord.
    bool TakesPart(EKRasterSource* pSource, int nIndex, int nLevel, const EKSGridLevelsInfo*& pRecord) const;
    void SendProgress(double dFraction);

    EKImageData* MergeImageData(int nLevel, int nRow, int nCol, const EKString& strExt);
    void MergeImageData2(EKImageData*& pDest, EKImageData* pSrc);
    EKImageData* ResampleImageDataFromBottomLevel(int nLevel, int nRow, int nCol, enumPixelFormat eFormat,
                                                  const EKString& strExt);
    EKImageData* LoadImageData(int nLevel, int nRow, int nCol, const EKString& strExt);
    EKTerrainData* LoadTerrainData(int nLevel, int nRow, int nCol);
    // Entry position of the item; the level must have a record.
    uint64_t GetIndexPos(int nLevel, int nRow, int nCol) const;
    // The tile of (x, y) at a level; nothing unless the header's geo grid type is 0.
    void GetDestRC(int& nRow, int& nCol, double x, double y, int nLevel) const;

    EKArray<EKSGridLevelsInfo> m_levelsInfo;
    EKZRPHeader m_header;
    EKString m_strSavePath;
    bool m_bConvertToLatLon = true;
    int m_nNoValueFilterMode = 0;
    EKArray<EKLeveIndexlInfo> m_aLevelIndexInfo;
    EKList<EKRasterSource*> m_sources;
    EKTerrainBagMemCache m_bagCache;
    std::unique_ptr<EKZRPLayoutWriter> m_pWriter;
};

} // namespace EKC
