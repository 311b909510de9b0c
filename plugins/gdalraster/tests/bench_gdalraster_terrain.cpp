// Terrain tiles per second: every 33 × 33 tile of one level over a 4096 × 4096 Float32 DEM in
// degrees and over one in UTM 50N. Not part of the test run.
#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ekgdalenv.h"
#include "ekgdalrasterplugin.h"
#include "ekmath.h"
#include "ekterraindata.h"

using namespace EKC;

namespace {

const int kSize = 4096;

bool MakeDem(const std::string& path, const double transform[6], int nEpsg)
{
    GDALDriver* pDriver = GetGDALDriverManager()->GetDriverByName("GTiff");
    const char* const options[] = {"TILED=YES", nullptr};
    GDALDataset* pDs = pDriver->Create(path.c_str(), kSize, kSize, 1, GDT_Float32, const_cast<char**>(options));
    if (!pDs)
        return false;
    pDs->SetGeoTransform(const_cast<double*>(transform));
    OGRSpatialReference ref;
    ref.importFromEPSG(nEpsg);
    pDs->SetSpatialRef(&ref);
    std::vector<float> row(kSize);
    bool bOk = true;
    for (int r = 0; r < kSize && bOk; ++r)
    {
        for (int c = 0; c < kSize; ++c)
            row[c] = float(1000.0 * std::sin(c * 0.01) + 500.0 * std::cos(r * 0.013));
        bOk = pDs->GetRasterBand(1)->RasterIO(GF_Write, 0, r, kSize, 1, row.data(), kSize, 1, GDT_Float32, 0, 0,
                                              nullptr) == CE_None;
    }
    GDALClose(pDs);
    return bOk;
}

// Fetches every tile of the level that touches the raster; prints tiles per second.
void Run(const char* pszName, const std::string& path, int nLevel)
{
    EKGdalRasterPlugin raster;
    if (!raster.OpenForRead(path.c_str()))
    {
        std::printf("%s: cannot open %s\n", pszName, path.c_str());
        return;
    }
    const EKRect2d& b = raster.GetLatLonBounds();
    int r0 = 0, c0 = 0, r1 = 0, c1 = 0;
    EKMath::CaclRowCol(r0, c0, b.left, b.bottom, nLevel);
    EKMath::CaclRowCol(r1, c1, b.right, b.top, nLevel);
    int nTiles = 0, nDelivered = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int r = r0; r <= r1; ++r)
    {
        for (int c = c0; c <= c1; ++c)
        {
            EKTerrainData* pTile = nullptr;
            if (raster.FetchTerrainData(pTile, nLevel, r, c) == EKGR_DELIVERED)
                ++nDelivered;
            delete pTile;
            ++nTiles;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: level %d, %d tiles (%d delivered) in %.3f s = %.0f tiles/s\n", pszName, nLevel, nTiles,
                nDelivered, seconds, nTiles / seconds);
}

} // namespace

int main()
{
    EKGdalEnv::Init();
    char pattern[] = "/tmp/bench-gdalraster-XXXXXX";
    const char* pszDir = mkdtemp(pattern);
    if (!pszDir)
        return 1;
    const std::string dir = pszDir;
    // 0.0005° pixels (about 2° across) and 50 m pixels (about 205 km across).
    const double degrees[6] = {110.0, 0.0005, 0.0, 32.0, 0.0, -0.0005};
    const double utm[6] = {400000.0, 50.0, 0.0, 3700000.0, 0.0, -50.0};
    const std::string degreePath = dir + "/degrees.tif", utmPath = dir + "/utm.tif";
    if (!MakeDem(degreePath, degrees, 4326) || !MakeDem(utmPath, utm, 32650))
        return 1;
    // Level 13 tiles are 0.044°: about 88 raster pixels, so GDAL decimates each window.
    Run("longitude/latitude path", degreePath, 13);
    Run("projected path", utmPath, 13);
    std::remove(degreePath.c_str());
    std::remove(utmPath.c_str());
    rmdir(pszDir);
    return 0;
}
