// Image tiles per second over 4096 × 4096 3-band rasters in degrees and in UTM 50N, and
// ReadColors throughput in 256-row strips. Not part of the test run.
#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ekgdalenv.h"
#include "ekgdalrasterplugin.h"
#include "ekimagedata.h"
#include "ekmath.h"
#include "ekpixeldatamultiband.h"

using namespace EKC;

namespace {

const int kSize = 4096;

bool MakeImage(const std::string& path, const double transform[6], int nEpsg)
{
    GDALDriver* pDriver = GetGDALDriverManager()->GetDriverByName("GTiff");
    const char* const options[] = {"TILED=YES", nullptr};
    GDALDataset* pDs = pDriver->Create(path.c_str(), kSize, kSize, 3, GDT_Byte, const_cast<char**>(options));
    if (!pDs)
        return false;
    pDs->SetGeoTransform(const_cast<double*>(transform));
    OGRSpatialReference ref;
    ref.importFromEPSG(nEpsg);
    pDs->SetSpatialRef(&ref);
    std::vector<unsigned char> row(size_t(kSize) * 3);
    bool bOk = true;
    for (int r = 0; r < kSize && bOk; ++r)
    {
        for (int c = 0; c < kSize; ++c)
            for (int b = 0; b < 3; ++b)
                row[size_t(c) * 3 + b] = (unsigned char)(16 + ((c / 8) * (b + 3) + (r / 8) * (b + 5)) % 220);
        bOk = pDs->RasterIO(GF_Write, 0, r, kSize, 1, row.data(), kSize, 1, GDT_Byte, 3, nullptr, 3, 0, 1,
                            nullptr) == CE_None;
    }
    GDALClose(pDs);
    return bOk;
}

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
    auto start = std::chrono::steady_clock::now();
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
        {
            EKImageData* pTile = nullptr;
            if (raster.FetchImageData(pTile, nLevel, r, c) == EKGR_DELIVERED)
                ++nDelivered;
            delete pTile;
            ++nTiles;
        }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: level %d, %d tiles (%d delivered) in %.3f s = %.0f tiles/s\n", pszName, nLevel, nTiles,
                nDelivered, seconds, nTiles / seconds);

    start = std::chrono::steady_clock::now();
    size_t nBytes = 0;
    for (int row = 0; row < kSize; row += 256)
    {
        std::unique_ptr<EKPixelDataMultiBand> block(raster.ReadColors(row, row + 255, 0, kSize - 1, 0));
        nBytes += block ? block->GetSize() : 0;
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: ReadColors 256-row strips %.1f MB in %.3f s = %.1f MB/s\n", pszName, nBytes / 1e6, seconds,
                nBytes / 1e6 / seconds);
}

} // namespace

int main()
{
    EKGdalEnv::Init();
    char pattern[] = "/tmp/bench-gdaltiles-XXXXXX";
    const char* pszDir = mkdtemp(pattern);
    if (!pszDir)
        return 1;
    const std::string dir = pszDir;
    const double degrees[6] = {110.0, 0.0005, 0.0, 32.0, 0.0, -0.0005};
    const double utm[6] = {400000.0, 50.0, 0.0, 3700000.0, 0.0, -50.0};
    const std::string degreePath = dir + "/degrees.tif", utmPath = dir + "/utm.tif";
    if (!MakeImage(degreePath, degrees, 4326) || !MakeImage(utmPath, utm, 32650))
        return 1;
    // Level 12 tiles are 0.088°: about 176 pixels of 0.0005° and 190 pixels of 50 m.
    Run("longitude/latitude path", degreePath, 12);
    Run("projected path", utmPath, 12);
    std::remove(degreePath.c_str());
    std::remove(utmPath.c_str());
    rmdir(pszDir);
    return 0;
}
