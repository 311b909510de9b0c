// Times the terrain import of a 4801 × 4801 Int16 DEM into a pyramid file with 1, 4 and 8
// threads against gdalwarp (bilinear, 8 threads) onto the finest level's sample grid into a
// tiled DEFLATE GeoTIFF followed by gdaladdo (average) for the coarser levels.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <cpl_string.h>
#include <gdal.h>

#include "benchsupport.h"
#include "ekfile.h"
#include "ekgdalenv.h"
#include "ekpluginmanager.h"
#include "ekrasterimporter.h"
#include "ekrastersource.h"
#include "ekutility.h"

using namespace EKC;

namespace {

// Writes a synthetic DEM, imports it into a pyramid once per thread count, and then has gdalwarp
// and gdaladdo produce comparable levels from the same file. Import times one run and hands back
// the level range and bounds through Levels, from which main derives the grid that gdalwarp must
// fill. The imports therefore have to come first. Given a thread count as argument, the program
// stops after that single import.
const int kSize = 4801;
// 3 arc-seconds, as SRTM: 4801 pixels are 4° and one pixel.
const double kPixel = 1.0 / 1200.0;
// The outer corner of the first pixel. As 4801 / 1200 is 4.00083, the DEM reaches to about
// 104.00083 east and 29.99917 north.
const double kWest = 100.0;
const double kNorth = 34.0;

bool MakeDem(const std::string& path)
{
    char** options = nullptr;
    options = CSLSetNameValue(options, "TILED", "YES");
    GDALDatasetH ds = GDALCreate(GDALGetDriverByName("GTiff"), path.c_str(), kSize, kSize, 1, GDT_Int16, options);
    CSLDestroy(options);
    if (!ds)
        return false;
    // GDAL's order is west edge, pixel width, 0, north edge, 0, pixel height; the height is
    // negative because rows run southwards.
    double transform[6] = {kWest, kPixel, 0, kNorth, 0, -kPixel};
    GDALSetGeoTransform(ds, transform);
    GDALSetProjection(ds, "GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],"
                          "PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433],AUTHORITY[\"EPSG\",\"4326\"]]");
    std::vector<int16_t> row(kSize);
    bool bDone = true;
    for (int r = 0; r < kSize && bDone; ++r)
    {
        // The waves span 700 to 2300 and the remainder adds 0 to 36, so the values stay within
        // Int16 while neighbouring pixels still differ in detail.
        for (int c = 0; c < kSize; ++c)
            row[size_t(c)] = int16_t(1500 + 800 * std::sin(c / 310.0) * std::cos(r / 270.0) + (r + c) % 37);
        // A failed row ends the loop through bDone, and the dataset is still closed below.
        bDone = GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Write, 0, r, kSize, 1, row.data(), kSize, 1, GDT_Int16, 0,
                             0) == CE_None;
    }
    GDALClose(ds);
    return bDone;
}

// Filled by Import from the importer and the source, and overwritten by each run; main lays out
// the gdalwarp grid from the last one.
struct Levels
{
    int nMin = 0;
    int nMax = 0;
    EKRect2d bounds;
};

// One import of the DEM; answers the seconds, negative when it failed.
double Import(const std::string& tif, const std::string& out, int nThreads, Levels& levels, uint64_t& nBags)
{
    // Opened outside the timed part. The importer gets only a raw pointer, so the source is
    // declared first and outlives it.
    const std::unique_ptr<EKRasterSource> source = ScBench::OpenTif(tif);
    if (!source)
        return -1.0;
    EKRasterImporter importer;
    importer.SetImportType(1);
    importer.SetRasterSource(source.get());
    importer.SetStorageType(EKERI_ZRP);
    importer.SetSavePath(out.c_str());
    importer.SetMutiThread(nThreads > 1);
    importer.SetMaxThreadNum(nThreads);
    const double start = ScBench::Now();
    const bool bDone = importer.ImportToZRPTerrain();
    const double seconds = ScBench::Now() - start;
    levels.nMin = importer.GetMinLevel();
    levels.nMax = importer.GetMaxLevel();
    levels.bounds = source->GetLatLonBounds();
    // The number is calculated from the bounds and level range, not counted in the file, and
    // serves only for the bags per second.
    nBags = EKUtility::CalcKVLatLonGridTotalTiles(levels.bounds, levels.nMin, levels.nMax, 4, 4);
    // Removed after the clock has stopped, so the next thread count writes a new file at the same
    // path.
    EKFile::Delete(out.c_str());
    return bDone ? seconds : -1.0;
}

} // namespace

int main(int argc, char** argv)
{
    // "N" times the import with N threads alone (profiling).
    const int nOnly = argc > 1 ? std::atoi(argv[1]) : 0;
    EKGdalEnv::Init();
    char pattern[] = "/tmp/bench_terrainimport_XXXXXX";
    const char* pszDir = mkdtemp(pattern);
    if (!pszDir)
        return 1;
    const std::string dir = pszDir;
    const std::string tif = dir + "/dem.tif";
    if (!MakeDem(tif))
    {
        std::printf("the test DEM could not be written\n");
        EKFile::RmDir(pszDir);
        return 1;
    }

    Levels levels;
    double eight = 0.0;
    double one = 0.0;
    for (int threads : nOnly > 0 ? std::vector<int>{nOnly} : std::vector<int>{1, 4, 8})
    {
        uint64_t bags = 0;
        const double seconds = Import(tif, dir + "/out.zrp", threads, levels, bags);
        if (seconds <= 0)
        {
            std::printf("terrain pyramid, %d threads: failed\n", threads);
            EKFile::RmDir(pszDir);
            return 1;
        }
        // Keeps the two times that the final ratios need; the run with 4 threads is only printed.
        one = threads == 1 ? seconds : one;
        eight = threads == 8 ? seconds : eight;
        std::printf("terrain pyramid, levels %d-%d, %s: %.2f s, %.1f bags/s\n", levels.nMin, levels.nMax,
                    threads == 1 ? "single-threaded" : (std::to_string(threads) + " threads").c_str(), seconds,
                    bags / seconds);
    }
    // Without the 1 and 8 thread runs there is nothing to set against GDAL, so the comparison is
    // left out.
    if (nOnly > 0)
    {
        EKFile::RmDir(pszDir);
        return 0;
    }

    // The finest level's sample grid: tiles of 32 sample steps, on the level's tile edges.
    const double s = 360.0 / std::ldexp(1.0, levels.nMax);
    const double step = s / 32.0;
    const EKRect2d& b = levels.bounds;
    // Edges are snapped outwards to whole tiles, counted from -180. Were nMax 13, s would be
    // 0.0439453125 and west would be tile 6371, at about 99.9756, just outside the DEM's 100.
    const double west = std::floor((b.left + 180.0) / s) * s - 180.0;
    const double south = std::floor((b.bottom + 180.0) / s) * s - 180.0;
    const double east = std::ceil((b.right + 180.0) / s) * s - 180.0;
    const double north = std::ceil((b.top + 180.0) / s) * s - 180.0;
    char extent[256];
    // gdalwarp expects west, south, east, north. The extent is a whole number of tiles, so it
    // divides into 32 output pixels per tile.
    std::snprintf(extent, sizeof extent, "-te %.12f %.12f %.12f %.12f -tr %.15f %.15f", west, south, east, north, step,
                  step);
    const std::string warped = dir + "/warped.tif";
    const double warp = ScBench::RunCommand("gdalwarp -q -r bilinear -multi -wo NUM_THREADS=8 -co TILED=YES -co COMPRESS=DEFLATE " +
                                   std::string(extent) + " " + tif + " " + warped);
    std::string factors;
    // One overview for each level above the finest, halving every time: a difference of 3 gives "
    // 2 4 8".
    for (int k = 1; k <= levels.nMax - levels.nMin; ++k)
        factors += " " + std::to_string(1 << k);
    // RunCommand answers a negative time on failure, so gdaladdo is skipped when there is no
    // warped file to work on.
    const double addo = warp > 0 ? ScBench::RunCommand("gdaladdo -q -r average " + warped + factors) : -1.0;
    if (warp > 0 && addo > 0)
        std::printf("gdalwarp + gdaladdo: %.2f s (%.2f + %.2f); its time / ours with 8 threads %.2f (target >= 1.5); "
                    "single-threaded %.2f\n",
                    warp + addo, warp, addo, (warp + addo) / eight, (warp + addo) / one);
    else
        std::printf("gdalwarp + gdaladdo failed (gdalwarp %.2f s, gdaladdo %.2f s)\n", warp, addo);
    EKFile::RmDir(pszDir);
    return 0;
}
