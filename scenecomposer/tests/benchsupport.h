// Timing and the outside tools of the SceneComposer benchmarks.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ekgeomodel.h"
#include "ekpluginmanager.h"
#include "ekrastersource.h"

namespace ScBench {

inline double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Runs a shell command of the benchmark's own making, its output dropped; the seconds it took,
// negative when it failed.
inline double RunCommand(const std::string& command)
{
    const double start = Now();
    const int rc = std::system((command + " > /dev/null 2>&1").c_str());
    return rc == 0 ? Now() - start : -1.0;
}

// The GeoTIFF opened through the GDAL raster plug-in; null when it cannot be.
inline std::unique_ptr<EKC::EKRasterSource> OpenTif(const std::string& path)
{
    std::unique_ptr<EKC::EKPlugin> plugin(EKC::m_gPluginManager.FindPluginByExt("AccessorPlugin", ".tif"));
    if (!plugin || !plugin->IsRasterSourcePlugin())
        return nullptr;
    std::unique_ptr<EKC::EKRasterSource> source(static_cast<EKC::EKRasterSource*>(plugin.release()));
    if (!source->OpenForRead(path.c_str()))
        return nullptr;
    return source;
}

// Loads every model file of the folder (not timed) and answers the seconds that saving them
// into another folder takes with SaveAsGCM; files gets their number.
inline double SaveFloor(const std::filesystem::path& folder, const std::filesystem::path& target, size_t& files)
{
    std::filesystem::create_directories(target);
    std::vector<std::unique_ptr<EKC::EKGeoModel>> models;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::unique_ptr<EKC::EKGeoModel> model(new EKC::EKGeoModel);
        if (model->LoadDirectly(entry.path().string().c_str())) {
            models.push_back(std::move(model));
            names.push_back((target / entry.path().filename()).string());
        }
    }
    files = models.size();
    const double start = Now();
    for (size_t i = 0; i < models.size(); ++i)
        models[i]->SaveAsGCM(names[i].c_str());
    return Now() - start;
}

} // namespace ScBench
