// Rasters made in code for the GDAL raster plug-in's tests.
#pragma once

#include <gdal.h>
#include <ogr_spatialref.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QString>

#include "ekrect.h"
#include "ekstring.h"

namespace GdalRasterTest {

// What MakeRaster writes: size, bands, type, an optional geotransform and spatial reference,
// the value of every pixel and an optional no-data value.
struct RasterSpec
{
    int nWidth = 16;
    int nHeight = 16;
    int nBands = 1;
    GDALDataType eType = GDT_Float32;
    bool bHasTransform = true;
    double transform[6] = {100.0, 0.5, 0.0, 40.0, 0.0, -0.5};
    // Anything OGRSpatialReference::SetFromUserInput takes ("EPSG:4326"); empty for none.
    std::string strSrs;
    // Value of (band from 1, column, row from the top); 0 when not given.
    std::function<double(int, int, int)> value;
    bool bHasNoData = false;
    double dNoData = 0.0;
    // Band metadata "STATISTICS_MINIMUM"/"STATISTICS_MAXIMUM" per band, when not empty.
    std::vector<std::pair<double, double>> statistics;
};

// Builds the raster in memory and copies it with the driver ("GTiff", "JPEG") to path.
bool MakeRaster(const QString& path, const char* pszDriver, const RasterSpec& spec);

// Rewrites the width, height and rows per strip of a little-endian classic TIFF written by
// MakeRaster, so its header claims far more pixels than the file holds.
bool ClaimTiffSize(const QString& path, uint32_t nWidth, uint32_t nHeight);

bool WriteText(const QString& path, const std::string& text);
bool Exists(const QString& path);
// The whole file; empty when it cannot be read.
std::string ReadFileText(const QString& path);

EKC::EKString Ek(const QString& path);

// A reference with the traditional longitude-first order.
OGRSpatialReference Reference(const char* pszUserInput);
std::string ToWkt(const OGRSpatialReference& ref, const char* pszFormat = nullptr);

// The rectangle through the transform sampled as the plug-in's bounds do: south-west corner,
// n points along each edge.
EKC::EKRect2d SampledBounds(const EKC::EKRect2d& rect, int n, OGRCoordinateTransformation& transform);

// The process's peak resident memory so far, in KiB.
long PeakRssKb();

} // namespace GdalRasterTest
