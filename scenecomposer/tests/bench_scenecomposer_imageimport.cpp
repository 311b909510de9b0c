// Times the image import of a 16384 × 8192 RGB GeoTIFF: pyramid files with 1, 4 and 8 threads
// against gdal2tiles.py with 8 processes, and MBTiles with 8 threads against gdal_translate to
// MBTiles followed by gdaladdo, all at the same finest tile resolution and number of levels.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>


#include "benchsupport.h"
#include "benchraster.h"
#include "ekfile.h"
#include "ekgdalenv.h"
#include "ekmath.h"
#include "ekpluginmanager.h"
#include "ekrasterimporter.h"
#include "ekrastersource.h"
#include "ekutility.h"

using namespace EKC;

namespace {

const int kWidth = 16384;
const int kHeight = 8192;
// 45° × 22.5°: a pixel is a tile pixel of level 9 (gdal2tiles' geodetic zoom 8).
const double kWest = 90.0;
// The image reaches down to 17.5°. West lies on a tile border of level 9, since 270 / 0.703125 is
// 384, but north does not: 40 / 0.703125 is about 56.9. The 32 tiles of height therefore touch 33
// rows.
const double kNorth = 40.0;
// 45 / 16384 is about 0.0027466°, the same as a level 9 tile of 360 / 512 = 0.703125° divided by
// 256.
const double kPixel = 45.0 / kWidth;
// Levels 1 to 9 here, zooms 0 to 8 there.
const int kBeginLevel = 1;
const char* const kGdalZooms = "0-8";

bool MakeRaster(const std::string& path)
{
    // The origin is the north-west corner of the image, and the last value is negative because
    // rows run south.
    const double transform[6] = {kWest, kPixel, 0, kNorth, 0, -kPixel};
    return ScBench::MakeBenchRaster(path, kWidth, kHeight, transform);
}

// One import of the raster; answers the seconds, negative when it failed.
double Import(const std::string& tif, const std::string& out, EKERIStorageType eStorage, EKEGeoReferenceType eGrid,
              int nThreads, uint64_t& nTiles)
{
    // Declared before the importer, which only gets a raw pointer, so the source is destroyed
    // after it.
    const std::unique_ptr<EKRasterSource> source = ScBench::OpenTif(tif);
    if (!source)
        return -1.0;
    EKRasterImporter importer;
    importer.SetImportType(0);
    importer.SetGeoReferenceType(eGrid);
    importer.SetRasterSource(source.get());
    // Only the coarsest level is set here; the finest is read back from the importer after the
    // run.
    importer.SetMinLevel(kBeginLevel);
    importer.SetStorageType(eStorage);
    importer.SetSavePath(out.c_str());
    importer.SetMaxThreadNum(nThreads);
    // Opening the source and the settings above are not timed.
    const double start = ScBench::Now();
    const bool bDone = importer.ImportImage();
    const double seconds = ScBench::Now() - start;
    const EKRect2d bounds = source->GetLatLonBounds();
    // The tiles are calculated from the bounds and the levels, not counted in the output. Each
    // grid needs its own formula, and the Web Mercator one takes projected bounds.
    nTiles = eGrid == EKGRT_LATLON
                 ? EKUtility::CalcKVLatLonGridTotalTiles(bounds, importer.GetMinLevel(), importer.GetMaxLevel(), 1, 1)
                 : EKUtility::CalcWebMecatorTotalTiles(EKMath::LatLonBounds2WMBounds(bounds, 64),
                                                       importer.GetMinLevel(), importer.GetMaxLevel(), 1, 1);
    // Deleted after a failure too, so the next run starts without an old file.
    EKFile::Delete(out.c_str());
    return bDone ? seconds : -1.0;
}

} // namespace

int main(int argc, char** argv)
{
    // "N" times the pyramid file with N threads alone (profiling).
    const int nOnly = argc > 1 ? std::atoi(argv[1]) : 0;
    EKGdalEnv::Init();
    char pattern[] = "/tmp/bench_imageimport_XXXXXX";
    const char* pszDir = mkdtemp(pattern);
    if (!pszDir)
        return 1;
    const std::string dir = pszDir;
    const std::string tif = dir + "/image.tif";
    if (!MakeRaster(tif))
    {
        std::printf("the test raster could not be written\n");
        EKFile::RmDir(pszDir);
        return 1;
    }

    double one = 0.0;
    double eight = 0.0;
    // The full list starts with 1, so the later lines can divide the single-thread time by their
    // own. It also contains 8, whose time the comparison with gdal2tiles needs.
    for (int threads : nOnly > 0 ? std::vector<int>{nOnly} : std::vector<int>{1, 4, 8})
    {
        uint64_t tiles = 0;
        const double seconds = Import(tif, dir + "/out.zrp", EKERI_ZRP, EKGRT_LATLON, threads, tiles);
        if (seconds <= 0)
        {
            std::printf("pyramid file, %d threads: failed\n", threads);
            EKFile::RmDir(pszDir);
            return 1;
        }
        one = threads == 1 ? seconds : one;
        eight = threads == 8 ? seconds : eight;
        std::printf("pyramid file, %d threads: %.2f s, %.1f tiles/s, speed-up %.2f\n", threads, seconds,
                    tiles / seconds, one / seconds);
    }
    // A profiling run ends here, before any outside tool is started.
    if (nOnly > 0)
    {
        EKFile::RmDir(pszDir);
        return 0;
    }
    // With -d the geodetic profile starts with two tiles of 180° at zoom 0, so a tile of zoom 8 is
    // 180 / 256 = 0.703125° wide, the same as our level 9.
    const double g2t = ScBench::RunCommand("/usr/bin/python3 /usr/bin/gdal2tiles.py -q -p geodetic -d --processes=8 -w none -z " +
                                  std::string(kGdalZooms) + " " + tif + " " + dir + "/gdal2tiles");
    if (g2t > 0)
        std::printf("gdal2tiles.py --processes=8 (PNG tiles): %.2f s; its time / ours with 8 threads %.2f "
                    "(target >= 3)\n",
                    g2t, g2t / eight);
    else
        std::printf("gdal2tiles.py failed\n");

    uint64_t tiles = 0;
    const double mbt = Import(tif, dir + "/out.mbtiles", EKERI_MBTILES, EKGRT_WEBMERCATOR, 8, tiles);
    const std::string gdalMbt = dir + "/gdal.mbtiles";
    const double translate =
        ScBench::RunCommand("gdal_translate -q -of MBTiles -co TILE_FORMAT=JPEG " + tif + " " +
                   gdalMbt);
    // Runs only when the translation worked; otherwise -1 marks the pair as failed. Without
    // factors on the command line gdaladdo chooses the overview levels itself.
    const double addo = translate > 0 ? ScBench::RunCommand("gdaladdo -q -r average " + gdalMbt) : -1.0;
    // The outside time is the sum of both commands, because the base tiles and the overviews
    // together match what our import makes in one run.
    if (mbt > 0 && addo > 0)
        std::printf("MBTiles, 8 threads: %.2f s, %.1f tiles/s; gdal_translate + gdaladdo %.2f s; its time / ours "
                    "%.2f (target >= 2)\n",
                    mbt, tiles / mbt, translate + addo, (translate + addo) / mbt);
    else
        std::printf("MBTiles: a run failed (ours %.2f s, gdal_translate %.2f s, gdaladdo %.2f s)\n", mbt, translate,
                    addo);
    EKFile::RmDir(pszDir);
    return 0;
}
