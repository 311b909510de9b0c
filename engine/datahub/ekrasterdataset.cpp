/*
 * Chooses a raster source by file extension, opens it, and wraps an opened source in a dataset
 * with its bounds and tile levels. OpenSource does the first half and the constructor the second,
 * so a source can be opened apart from any dataset and handed over afterwards.
 */
#include "ekrasterdataset.h"

#include "ekfile.h"
#include "ekpluginmanager.h"
#include "ekterraincachesource.h"
#include "ekzrcsource.h"

namespace EKC {

namespace {

const int kImageTileSize = 256;
const int kTerrainTileSize = 33;
const int kMinTilePixels = 5;

} // namespace

// The source must be non-null and already open, since its bounds are read at once. The kind picks
// the tile size for the level range; if no range can be computed, both levels are 0.
EKRasterDataset::EKRasterDataset(const EKString& dataPath, std::unique_ptr<EKRasterSource> source, Kind kind)
    : EKDataset(dataPath), m_pSource(std::move(source)), m_eKind(kind)
{
    EKGeoBBox box;
    const EKRect2d& bounds = m_pSource->GetLatLonBounds();
    box.SetValue(bounds.left, bounds.right, bounds.bottom, bounds.top, 0.0, 0.0);
    SetLatLonBBox(box);
    const EKRect2d& geo = m_pSource->GetGeoBounds();
    box.SetValue(geo.left, geo.right, geo.bottom, geo.top, 0.0, 0.0);
    SetGeoBBox(box);
    if (!m_pSource->ComputeTQLatLonLevel(m_nBeginLevel, m_nEndLevel,
                                         kind == EKRK_TERRAIN ? kTerrainTileSize : kImageTileSize, kMinTilePixels))
        m_nBeginLevel = m_nEndLevel = 0;
}

EKRasterDataset::~EKRasterDataset() = default;

EKRasterSource* EKRasterDataset::OpenSource(const EKString& path, Kind kind)
{
    const EKString ext = EKFile::GetExt(path);
    std::unique_ptr<EKRasterSource> source;
    if (EKZrcSource::IsZrcExt(ext))
    {
        auto online = std::make_unique<EKZrcSource>();
        // No log line here, because EKZrcSource writes its own when opening fails.
        if (!online->OpenForRead(path))
            return nullptr;
        // Only the opened definition tells terrain from imagery, so this test cannot come before
        // OpenForRead.
        if (online->IsTerrain() != (kind == EKRK_TERRAIN))
        {
            EKFile::WriteLogInfo("EKRasterDataset: %s is no %s source", path.Cstr(), kind == EKRK_TERRAIN ? "terrain" : "image");
            return nullptr;
        }
        return online.release();
    }
    if (EKTerrainCacheSource::IsCacheExt(ext))
    {
        if (kind != EKRK_TERRAIN)
        {
            EKFile::WriteLogInfo("EKRasterDataset: the terrain cache %s is no image", path.Cstr());
            return nullptr;
        }
        source = std::make_unique<EKTerrainCacheSource>();
    }
    else
    {
        std::unique_ptr<EKPlugin> plugin(m_gPluginManager.FindPluginByExt("AccessorPlugin", ext));
        if (!plugin)
            return nullptr;
        if (!plugin->IsRasterSourcePlugin())
        {
            EKFile::WriteLogInfo("EKRasterDataset: the plug-in for %s reads no rasters", path.Cstr());
            return nullptr;
        }
        // The cast relies on the IsRasterSourcePlugin test above; release passes ownership on
        // without a moment in which nobody holds the object.
        source.reset(static_cast<EKRasterSource*>(plugin.release()));
    }
    if (!source->OpenForRead(path))
    {
        EKFile::WriteLogInfo("EKRasterDataset: cannot read %s", path.Cstr());
        return nullptr;
    }
    return source.release();
}

} // namespace EKC
