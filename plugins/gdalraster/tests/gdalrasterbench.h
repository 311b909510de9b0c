// Raster making, tile timing and the temporary files shared by the hand-run benchmarks.
#pragma once

#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ekgdalenv.h"
#include "ekgdalrasterplugin.h"
#include "ekmath.h"

namespace GdalRasterBench {

const int kSize = 4096;

// Writes a tiled kSize × kSize GeoTIFF of nBands bands of T (GDAL type eType);
// fillRow(r, row) gives row r with its bands interleaved per pixel.
template <typename T, typename FillRow>
bool MakeGeoTiff(const std::string& path, const double transform[6], int nEpsg, int nBands, GDALDataType eType,
                 FillRow fillRow)
{
    GDALDriver* pDriver = GetGDALDriverManager()->GetDriverByName("GTiff");
    const char* const options[] = {"TILED=YES", nullptr};
    GDALDataset* pDs = pDriver->Create(path.c_str(), kSize, kSize, nBands, eType, const_cast<char**>(options));
    if (!pDs)
        return false;
    pDs->SetGeoTransform(const_cast<double*>(transform));
    OGRSpatialReference ref;
    ref.importFromEPSG(nEpsg);
    pDs->SetSpatialRef(&ref);
    std::vector<T> row(size_t(kSize) * nBands);
    const int nSample = int(sizeof(T));
    bool bOk = true;
    for (int r = 0; r < kSize && bOk; ++r)
    {
        fillRow(r, row);
        bOk = pDs->RasterIO(GF_Write, 0, r, kSize, 1, row.data(), kSize, 1, eType, nBands, nullptr,
                            nSample * nBands, 0, nSample, nullptr) == CE_None;
    }
    GDALClose(pDs);
    return bOk;
}

// False, with a message, when the raster cannot be opened.
inline bool OpenRaster(EKC::EKGdalRasterPlugin& raster, const char* pszName, const std::string& path)
{
    if (raster.OpenForRead(path.c_str()))
        return true;
    std::printf("%s: cannot open %s\n", pszName, path.c_str());
    return false;
}

// Calls fetch(level, row, col), true when a tile was delivered, for every tile of the level
// that touches the raster; prints tiles per second.
template <typename Fetch>
void TimeTiles(const char* pszName, const EKC::EKGdalRasterPlugin& raster, int nLevel, Fetch fetch)
{
    const EKC::EKRect2d& b = raster.GetLatLonBounds();
    int r0 = 0, c0 = 0, r1 = 0, c1 = 0;
    EKC::EKMath::CaclRowCol(r0, c0, b.left, b.bottom, nLevel);
    EKC::EKMath::CaclRowCol(r1, c1, b.right, b.top, nLevel);
    int nTiles = 0, nDelivered = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int r = r0; r <= r1; ++r)
    {
        for (int c = c0; c <= c1; ++c)
        {
            if (fetch(nLevel, r, c))
                ++nDelivered;
            ++nTiles;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: level %d, %d tiles (%d delivered) in %.3f s = %.0f tiles/s\n", pszName, nLevel, nTiles,
                nDelivered, seconds, nTiles / seconds);
}

using MakeFunc = std::function<bool(const std::string& path, const double transform[6], int nEpsg)>;
using RunFunc = std::function<void(const char* pszName, const std::string& path, int nLevel)>;

// Makes a raster of 0.0005° pixels (about 2° across) and one of 50 m pixels in UTM 50N (about
// 205 km across) in a new directory from pszDirPattern, runs both at nLevel and removes them.
// The exit status for main.
inline int RunOnBothRasters(const char* pszDirPattern, const MakeFunc& make, const RunFunc& run, int nLevel)
{
    EKC::EKGdalEnv::Init();
    std::string pattern = pszDirPattern;
    const char* pszDir = mkdtemp(&pattern[0]);
    if (!pszDir)
        return 1;
    const std::string dir = pszDir;
    const double degrees[6] = {110.0, 0.0005, 0.0, 32.0, 0.0, -0.0005};
    const double utm[6] = {400000.0, 50.0, 0.0, 3700000.0, 0.0, -50.0};
    const std::string degreePath = dir + "/degrees.tif", utmPath = dir + "/utm.tif";
    if (!make(degreePath, degrees, 4326) || !make(utmPath, utm, 32650))
        return 1;
    run("longitude/latitude path", degreePath, nLevel);
    run("projected path", utmPath, nLevel);
    std::remove(degreePath.c_str());
    std::remove(utmPath.c_str());
    rmdir(pszDir);
    return 0;
}

} // namespace GdalRasterBench
