// EKZrcSource: an online tile source (".zrc") read like a raster, tile by tile.
#pragma once

#include <memory>

#include "ekgeterrainbagmemcache.h"
#include "ekrastersource.h"
#include "ekzrcdefinition.h"

namespace EKC {

// Delivers tiles of the system grid (level L: 360/2^L degrees, rows and columns from −180)
// from an online source. Imagery: 256 × 256 BGRA (format 21) tiles, fetched directly from a
// type-8 source or resampled from the XYZ tiles of a Web Mercator source (transparent beyond
// ±85.0511°). Terrain: 33 × 33 height grids from saved bags ("gttz") or terrain packets
// ("gett"). One instance per thread; instances of one ".zrc" share its parsed definition and
// its history date.
class EKZrcSource : public EKRasterSource
{
public:
    EKZrcSource();
    ~EKZrcSource() override;

    EKString GetPuginName() override;
    unsigned char IsValid() override;
    int GetBeginLevel() override;
    int GetEndLevel() override;
    int GetLatLonBeginLevel() override;
    int GetLatLonEndLevel() override;
    unsigned char HasLevelData(int nLevel) override;
    // The definition's levels, whatever the tile size.
    unsigned char ComputeTQLatLonLevel(int& nBeginLevel, int& nEndLevel, int nTileSize, int nMinPixels) override;
    unsigned char Open(const EKString& strPath) override;
    unsigned char OpenForRead(const EKString& strPath) override;
    void Close() override;
    // A new image the caller owns, or EKGR_NOTHING (also without a reachable server).
    GetchResult FetchImageData(EKImageData*& pOutImage, int nLevel, int nRow, int nCol) override;
    using EKRasterSource::FetchImageData;
    // A new 33 × 33 height grid (format 4, row 0 at the south) the caller owns.
    GetchResult FetchTerrainData(EKTerrainData*& pOutTerrain, int nLevel, int nRow, int nCol) override;
    using EKRasterSource::FetchTerrainData;

    static bool IsZrcExt(const EKString& ext);
    const EKZrcDefinition* GetDefinition() const { return m_pDefinition.get(); }
    bool IsTerrain() const { return m_pDefinition && m_pDefinition->IsTerrain(); }

    // The history date ("yyyyMMdd") whose tiles every source of the ".zrc" delivers from now
    // on; "" for the current tiles. Thread-safe.
    static void SetHistoryDate(const EKString& zrcPath, const EKString& date);
    static EKString GetHistoryDate(const EKString& zrcPath);

private:
    GetchResult FetchSystemImage(EKImageData*& pOutImage, int nLevel, int nRow, int nCol);
    GetchResult FetchWebMercatorImage(EKImageData*& pOutImage, int nLevel, int nRow, int nCol);
    GetchResult FetchBagTerrain(EKTerrainData*& pOutTerrain, int nLevel, int nRow, int nCol);
    GetchResult FetchPacketTerrain(EKTerrainData*& pOutTerrain, int nLevel, int nRow, int nCol);

    std::shared_ptr<const EKZrcDefinition> m_pDefinition;
    // Packets this instance has parsed ("gett").
    EKGeTerrainBagMemCache m_packetBags;
};

} // namespace EKC
