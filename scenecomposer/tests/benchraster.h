// BenchRaster: the synthetic RGB GeoTIFF (EPSG:4326, tiled) that the raster benchmarks cut.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include <cpl_string.h>
#include <gdal.h>

namespace ScBench {

// Smooth colour waves, so that tiles compress like imagery rather than noise or flat colour;
// written 256 rows at a time. False when GDAL cannot write it.
inline bool MakeBenchRaster(const std::string& path, int width, int height, const double transform[6])
{
    char** options = CSLSetNameValue(nullptr, "TILED", "YES");
    GDALDatasetH ds = GDALCreate(GDALGetDriverByName("GTiff"), path.c_str(), width, height, 3, GDT_Byte, options);
    CSLDestroy(options);
    if (!ds)
        return false;
    double geo[6];
    for (int i = 0; i < 6; ++i)
        geo[i] = transform[i];
    GDALSetGeoTransform(ds, geo);
    GDALSetProjection(ds, "GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],"
                          "PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433],AUTHORITY[\"EPSG\",\"4326\"]]");
    const int kRows = 256;
    std::vector<unsigned char> block(size_t(width) * kRows * 3);
    bool bDone = true;
    for (int r0 = 0; r0 < height && bDone; r0 += kRows)
    {
        const int rows = std::min(kRows, height - r0);
        unsigned char* p = block.data();
        for (int b = 0; b < 3; ++b)
            for (int r = r0; r < r0 + rows; ++r)
                for (int c = 0; c < width; ++c)
                    *p++ = b == 0   ? (unsigned char)(128 + 100 * std::sin(c / 97.0))
                           : b == 1 ? (unsigned char)(128 + 100 * std::cos(r / 83.0))
                                    : (unsigned char)((r + c) / 128);
        bDone = GDALDatasetRasterIO(ds, GF_Write, 0, r0, width, rows, block.data(), width, rows, GDT_Byte, 3, nullptr,
                                    0, 0, 0) == CE_None;
    }
    GDALClose(ds);
    return bDone;
}

} // namespace ScBench
