// A cone-shaped elevation raster made with GDAL, shared by the contour tests and benchmark.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include "ekgdalenv.h"

namespace GdalVectorTest {

// Height at (col, row) of a size x size cone: 2000 at the centre falling to 50 at the rim, 50
// beyond it, so every level from 100 to 2000 is a closed ring.
inline double ConeHeight(int col, int row, int size)
{
    const double c = (size - 1) / 2.0;
    return std::max(50.0, 2000.0 - 1950.0 * std::hypot(col - c, row - c) / c);
}

// Writes the cone as a Float32 GTiff in UTM 50N with 10 m pixels; returns its WKT ("" on failure).
inline std::string WriteConeTiff(const std::string& path, int size)
{
    EKC::EKGdalEnv::Init();
    GDALDataset* pDS =
        GetGDALDriverManager()->GetDriverByName("GTiff")->Create(path.c_str(), size, size, 1, GDT_Float32, nullptr);
    if (!pDS)
        return std::string();
    double gt[6] = {500000, 10, 0, 4400000, 0, -10};
    pDS->SetGeoTransform(gt);
    OGRSpatialReference ref;
    ref.importFromEPSG(32650);
    pDS->SetSpatialRef(&ref);
    std::vector<float> row(size);
    bool bOk = true;
    for (int y = 0; y < size && bOk; ++y)
    {
        for (int x = 0; x < size; ++x)
            row[x] = (float)ConeHeight(x, y, size);
        bOk = pDS->GetRasterBand(1)->RasterIO(GF_Write, 0, y, size, 1, row.data(), size, 1, GDT_Float32, 0, 0,
                                              nullptr) == CE_None;
    }
    const std::string wkt = bOk ? pDS->GetProjectionRef() : "";
    GDALClose(pDS);
    return wkt;
}

} // namespace GdalVectorTest
