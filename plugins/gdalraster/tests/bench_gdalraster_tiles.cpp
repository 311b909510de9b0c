// Image tiles per second over 4096 × 4096 3-band rasters in degrees and in UTM 50N, and
// ReadColors throughput in 256-row strips. Not part of the test run.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ekgdalrasterplugin.h"
#include "ekimagedata.h"
#include "ekpixeldatamultiband.h"
#include "gdalrasterbench.h"

using namespace EKC;
using namespace GdalRasterBench;

namespace {

bool MakeImage(const std::string& path, const double transform[6], int nEpsg)
{
    return MakeGeoTiff<unsigned char>(path, transform, nEpsg, 3, GDT_Byte, [](int r, std::vector<unsigned char>& row) {
        for (int c = 0; c < kSize; ++c)
            for (int b = 0; b < 3; ++b)
                row[size_t(c) * 3 + b] = (unsigned char)(16 + ((c / 8) * (b + 3) + (r / 8) * (b + 5)) % 220);
    });
}

void Run(const char* pszName, const std::string& path, int nLevel)
{
    EKGdalRasterPlugin raster;
    if (!OpenRaster(raster, pszName, path))
        return;
    TimeTiles(pszName, raster, nLevel, [&raster](int nTileLevel, int r, int c) {
        EKImageData* pTile = nullptr;
        const bool bDelivered = raster.FetchImageData(pTile, nTileLevel, r, c) == EKGR_DELIVERED;
        delete pTile;
        return bDelivered;
    });

    const auto start = std::chrono::steady_clock::now();
    size_t nBytes = 0;
    for (int row = 0; row < kSize; row += 256)
    {
        std::unique_ptr<EKPixelDataMultiBand> block(raster.ReadColors(row, row + 255, 0, kSize - 1, 0));
        nBytes += block ? block->GetSize() : 0;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: ReadColors 256-row strips %.1f MB in %.3f s = %.1f MB/s\n", pszName, nBytes / 1e6, seconds,
                nBytes / 1e6 / seconds);
}

} // namespace

int main()
{
    // Level 12 tiles are 0.088°: about 176 pixels of 0.0005° and 190 pixels of 50 m.
    return RunOnBothRasters("/tmp/bench-gdaltiles-XXXXXX", MakeImage, Run, 12);
}
