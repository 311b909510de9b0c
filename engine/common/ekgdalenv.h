// EKGdalEnv: the one place that sets GDAL and PROJ up for the process.
#pragma once

#include <gdal.h>

#include "ekstring.h"

namespace EKC {

// Process-wide GDAL set-up and the read-only-safe way to open user files.
class EKGdalEnv
{
public:
    // Registers the drivers and sets GDAL's options once per process; safe from any thread.
    // Every GDAL user calls it first and sets no process-wide option of its own.
    static void Init();

    // Init, then GDALOpenEx(path, openFlags). Without GDAL_OF_UPDATE the dataset reads any
    // existing ".aux.xml" but never writes one. Close with GDALClose; null on failure.
    static GDALDatasetH Open(const EKString& path, unsigned int openFlags);
};

} // namespace EKC
