// Timing and the outside tools of the SceneComposer benchmarks.
#pragma once

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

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

} // namespace ScBench
