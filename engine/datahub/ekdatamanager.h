// EKDataManager: opens data files as datasets, picking the reader by extension.
#pragma once

#include <memory>

#include "ekdatasource.h"
#include "ekplugin.h"
#include "ekstring.h"

namespace EKC {

class EKDataset;

// The scene's data: opens files into datasets that its data source owns. Used on the GUI
// thread; workers open raster sources with EKRasterDataset::OpenSource instead.
class EKDataManager
{
public:
    // Third argument of Open: how a raster file is used.
    enum OpenFlag { EKOF_IMAGE = 0, EKOF_TERRAIN = 1 };

    EKDataManager();
    EKDataManager(const EKDataManager&) = delete;
    EKDataManager& operator=(const EKDataManager&) = delete;
    ~EKDataManager();

    // A new dataset of the file, owned by the data source, or null with a log line. The
    // engine's own kinds come first (".zfp", ".zpc" and ".osgb" paged models, ".gft" feature
    // tile caches, ".zrc" online sources, ".gtt" and ".gttz" terrain caches); then the accessor
    // plug-in of the extension: a vector source gives an EKFeatureDataset (a ".kml", ".kmz" or
    // ".zgd" path that does not exist yet gives an empty one that a save creates), a raster
    // source an EKRasterDataset, imagery or terrain by nFlag. name "" takes the file's title.
    EKDataset* Open(const EKString& path, const EKString& name, int nFlag);

    EKDataSource* GetDataSource() { return &m_source; }
    // Deletes every dataset that no layer or terrain uses.
    void RemoveAllDataset() { m_source.RemoveAllDataset(); }

private:
    EKDataset* OpenFeatures(const EKString& path, std::unique_ptr<EKPlugin> plugin);

    EKDataSource m_source;
};

} // namespace EKC
