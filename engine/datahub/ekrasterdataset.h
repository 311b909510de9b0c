// EKRasterDataset: an image or a terrain read tile by tile from a raster source.
#pragma once

#include <memory>

#include "ekdataset.h"
#include "ekrastersource.h"

namespace EKC {

// A dataset over an EKRasterSource opened for reading, which it owns; used as imagery
// (tiles of 256 pixels) or as terrain (tiles of 33 samples). The level range is the one at
// which the raster covers at least 5 tile pixels up to its full resolution.
class EKRasterDataset : public EKDataset
{
public:
    enum Kind { EKRK_IMAGE = 0, EKRK_TERRAIN = 1 };

    EKRasterDataset(const EKString& dataPath, std::unique_ptr<EKRasterSource> source, Kind kind);
    ~EKRasterDataset() override;

    DatasetType GetDatasetType() const override { return EKDT_RASTER; }

    // A new source opened for reading on path, owned by the caller, or null (with a log line):
    // online sources (".zrc", terrain or imagery as the definition says), the engine's terrain
    // caches (".gtt", ".gttz"; terrain only), else the raster plug-in of
    // the extension. Touches no dataset, so any thread may call it.
    static EKRasterSource* OpenSource(const EKString& path, Kind kind);

    EKRasterSource* GetRasterSource() const { return m_pSource.get(); }
    Kind GetKind() const { return m_eKind; }
    bool IsTerrain() const { return m_eKind == EKRK_TERRAIN; }
    int GetBeginLevel() const { return m_nBeginLevel; }
    int GetEndLevel() const { return m_nEndLevel; }

private:
    std::unique_ptr<EKRasterSource> m_pSource;
    Kind m_eKind;
    int m_nBeginLevel = 0;
    int m_nEndLevel = 0;
};

} // namespace EKC
