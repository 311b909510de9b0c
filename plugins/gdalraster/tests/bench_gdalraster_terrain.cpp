// Terrain tiles per second: every 33 × 33 tile of one level over a 4096 × 4096 Float32 DEM in
// degrees and over one in UTM 50N. Not part of the test run.
#include <cmath>
#include <string>
#include <vector>

#include "ekgdalrasterplugin.h"
#include "ekterraindata.h"
#include "gdalrasterbench.h"

using namespace EKC;
using namespace GdalRasterBench;

namespace {

bool MakeDem(const std::string& path, const double transform[6], int nEpsg)
{
    return MakeGeoTiff<float>(path, transform, nEpsg, 1, GDT_Float32, [](int r, std::vector<float>& row) {
        for (int c = 0; c < kSize; ++c)
            row[c] = float(1000.0 * std::sin(c * 0.01) + 500.0 * std::cos(r * 0.013));
    });
}

// Fetches every tile of the level that touches the raster; prints tiles per second.
void Run(const char* pszName, const std::string& path, int nLevel)
{
    EKGdalRasterPlugin raster;
    if (!OpenRaster(raster, pszName, path))
        return;
    TimeTiles(pszName, raster, nLevel, [&raster](int nTileLevel, int r, int c) {
        EKTerrainData* pTile = nullptr;
        const bool bDelivered = raster.FetchTerrainData(pTile, nTileLevel, r, c) == EKGR_DELIVERED;
        delete pTile;
        return bDelivered;
    });
}

} // namespace

int main()
{
    // Level 13 tiles are 0.044°: about 88 raster pixels, so GDAL decimates each window.
    return RunOnBothRasters("/tmp/bench-gdalraster-XXXXXX", MakeDem, Run, 13);
}
