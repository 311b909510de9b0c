/*
 * Turns a path into a dataset by its lower-cased extension: built-in kinds are tried first, then
 * the accessor plug-in registered for that extension. Each branch keeps its half-built reader in a
 * smart pointer and gives it up on success, so a failed open leaves nothing behind. A finished
 * dataset is named and handed to the data source, which owns it from then on.
 */
#include "ekdatamanager.h"

#include <memory>

#include "ekfeaturecachedataset.h"
#include "ekfeaturedataset.h"
#include "ekfeaturepageloddataset.h"
#include "ekfile.h"
#include "ekpluginmanager.h"
#include "ekrasterdataset.h"
#include "ekterraincachesource.h"
#include "ekzrcsource.h"

namespace EKC {

namespace {

// Expects a lower-case extension with its dot, as Open prepares it.
bool IsPageLODKind(const EKString& ext)
{
    return ext == ".zfp" || ext == ".zpc" || ext == ".osgb";
}

// Formats a new layer may start from a file that a save creates later.
bool CanStartEmpty(const EKString& ext)
{
    return ext == ".kml" || ext == ".kmz" || ext == ".zgd";
}

} // namespace

EKDataManager::EKDataManager() = default;

EKDataManager::~EKDataManager() = default;

EKDataset* EKDataManager::Open(const EKString& path, const EKString& name, int nFlag)
{
    EKString ext = EKFile::GetExt(path);
    ext.MakeLower();
    // Any flag other than EKOF_TERRAIN means imagery.
    const auto kind = nFlag == EKOF_TERRAIN ? EKRasterDataset::EKRK_TERRAIN : EKRasterDataset::EKRK_IMAGE;
    EKDataset* dataset = nullptr;
    if (ext == ".gft")
    {
        auto cache = std::make_unique<EKFeatureCacheDataset>(path);
        if (cache->Open(path))
            dataset = cache.release();
    }
    else if (IsPageLODKind(ext))
    {
        auto pagelod = std::make_unique<EKFeaturePageLODDataset>(path);
        if (pagelod->Open(path, ""))
            dataset = pagelod.release();
    }
    else if (EKTerrainCacheSource::IsCacheExt(ext) || EKZrcSource::IsZrcExt(ext))
    {
        if (EKRasterSource* source = EKRasterDataset::OpenSource(path, kind))
            dataset = new EKRasterDataset(path, std::unique_ptr<EKRasterSource>(source), kind);
    }
    else
    {
        std::unique_ptr<EKPlugin> plugin(m_gPluginManager.FindPluginByExt("AccessorPlugin", ext));
        if (!plugin)
            return nullptr;
        if (plugin->IsVectorSourcePlugin())
            dataset = OpenFeatures(path, std::move(plugin));
        else if (plugin->IsRasterSourcePlugin())
        {
            // The plug-in served just to tell the kind of file; OpenSource gets the path and finds
            // its own reader, so this instance is dropped first.
            plugin.reset();
            if (EKRasterSource* source = EKRasterDataset::OpenSource(path, kind))
                dataset = new EKRasterDataset(path, std::unique_ptr<EKRasterSource>(source), kind);
        }
        else
            EKFile::WriteLogInfo("EKDataManager: the plug-in for %s is no data accessor", path.Cstr());
    }
    if (!dataset)
        return nullptr;
    // An empty name leaves the title that the dataset took from its path.
    if (!name.IsEmpty())
        dataset->SetName(name);
    // From here the data source owns the dataset; the returned pointer is borrowed and dies when
    // the source deletes it.
    m_source.AddDataset(dataset);
    return dataset;
}

// The caller must have checked IsVectorSourcePlugin, since the cast is unchecked.
EKDataset* EKDataManager::OpenFeatures(const EKString& path, std::unique_ptr<EKPlugin> plugin)
{
    std::unique_ptr<EKVectorSource> source(static_cast<EKVectorSource*>(plugin.release()));
    if (!source->Open(path, ""))
    {
        EKString ext = EKFile::GetExt(path);
        ext.MakeLower();
        // A missing "new.kml" passes and yields an empty dataset, while a missing "new.shp" or an
        // existing but unreadable "old.kml" fails.
        if (EKFile::IsExist(path) || !CanStartEmpty(ext))
        {
            EKFile::WriteLogInfo("EKDataManager: cannot read %s", path.Cstr());
            return nullptr;
        }
    }
    return new EKFeatureDataset(path, std::move(source));
}

} // namespace EKC
