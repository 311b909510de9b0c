#pragma once

#include <QString>

namespace KVR {

// Raster facts read through GDAL, made for the call that needs them.
class KVRGDALTool
{
public:
    // The band count of the raster at path, opened read-only (so no ".aux.xml" is written);
    // 0 when GDAL cannot open it as a raster.
    int GetRasterCount(const QString& path);
};

} // namespace KVR
