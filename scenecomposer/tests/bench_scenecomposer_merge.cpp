// Times the raster merge of two 4096 × 4096 sources overlapping by half: images against
// gdalbuildvrt + gdal2tiles.py (one process) and against gdal_translate to MBTiles + gdaladdo,
// terrain against gdalbuildvrt + gdal_translate to a tiled GeoTIFF + gdaladdo.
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
#include "ekfstream.h"
#include "ekgdalenv.h"
#include "ekrastermerge.h"
#include "ekrastersource.h"
#include "ekutility.h"
#include "ekzrpheader.h"

using namespace EKC;

namespace {

// With kPixel this makes a raster 4096 * 360 / 131072 = 11.25 degrees on a side, and the two
// sources together cover 16.875 by 11.25 degrees.
const int kSize = 4096;
// A pixel is a tile pixel of level 9 (gdal2tiles' geodetic zoom 8).
const double kPixel = 360.0 / 512.0 / 256.0;
// West lies on a whole pixel of the level 9 grid (90 / kPixel = 32768), but north does not (40 /
// kPixel = 14563.56), so rows fall between grid pixels while columns line up.
const double kWest = 90.0;
const double kNorth = 40.0;
const char* const kWgs84 = "GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],"
                           "PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433],AUTHORITY[\"EPSG\",\"4326\"]]";

// The second source starts half a raster east of the first.
bool MakeSource(const std::string& path, int nIndex, bool bTerrain)
{
    // The option list grows by reassignment, because CSLSetNameValue may return a new pointer. It
    // is freed before ds is tested, so a failed create does not leak it.
    char** options = nullptr;
    options = CSLSetNameValue(options, "TILED", "YES");
    const int nBands = bTerrain ? 1 : 3;
    GDALDatasetH ds = GDALCreate(GDALGetDriverByName("GTiff"), path.c_str(), kSize, kSize, nBands,
                                 bTerrain ? GDT_Int16 : GDT_Byte, options);
    CSLDestroy(options);
    if (!ds)
        return false;
    // GDAL's order is west edge, pixel width, row skew, north edge, column skew, pixel height; the
    // height is negative because row 0 is the northernmost. nIndex 1 shifts the west edge by 2048
    // pixels, which is 5.625 degrees, from 90 to 95.625.
    double transform[6] = {kWest + nIndex * kSize / 2 * kPixel, kPixel, 0, kNorth, 0, -kPixel};
    GDALSetGeoTransform(ds, transform);
    GDALSetProjection(ds, kWgs84);
    bool bDone = true;
    // One row of each sample type is allocated and reused for the whole raster, so memory stays
    // small whatever the number of rows.
    std::vector<unsigned char> bytes(kSize);
    std::vector<int16_t> heights(kSize);
    for (int r = 0; r < kSize && bDone; ++r)
    {
        for (int b = 1; b <= nBands && bDone; ++b)
        {
            // The patterns stay inside their types: heights run from 200 to 1400, bands 1 and 2
            // from 28 to 228, and band 3 reaches at most 8190 / 64 + 60 = 187. nIndex enters the
            // formulas so that the two sources differ where they overlap.
            for (int c = 0; c < kSize; ++c)
            {
                if (bTerrain)
                    heights[size_t(c)] = int16_t(800 + 600 * std::sin(c / 211.0 + nIndex) * std::cos(r / 173.0));
                else
                    bytes[size_t(c)] = (unsigned char)(b == 1 ? 128 + 100 * std::sin(c / 97.0 + nIndex)
                                                       : b == 2 ? 128 + 100 * std::cos(r / 83.0)
                                                                : (r + c) / 64 + 60 * nIndex);
            }
            // Writes one row of one band. The zero spacings mean tightly packed samples, and a
            // failure clears bDone, which ends both outer loops.
            bDone = GDALRasterIO(GDALGetRasterBand(ds, b), GF_Write, 0, r, kSize, 1,
                                 bTerrain ? static_cast<void*>(heights.data()) : bytes.data(), kSize, 1,
                                 bTerrain ? GDT_Int16 : GDT_Byte, 0, 0) == CE_None;
        }
    }
    // Closing writes out the blocks GDAL still holds in its cache, so it has to come before the
    // merge or a GDAL tool opens the path.
    GDALClose(ds);
    return bDone;
}

// One merge of the two sources; the seconds (negative when it failed), the levels and the
// number of tiles or bags.
double Merge(const std::string& first, const std::string& second, const std::string& out, bool bTerrain,
             int& nBegin, int& nEnd, uint64_t& nItems)
{
    // The merge is handed bare pointers to these two sources, so they are declared before it and
    // are destroyed after it.
    const std::unique_ptr<EKRasterSource> a = ScBench::OpenTif(first);
    const std::unique_ptr<EKRasterSource> b = ScBench::OpenTif(second);
    if (!a || !b)
        return -1.0;
    EKRasterMerge merge;
    merge.SetSavePath(out.c_str());
    merge.AddRasterSource(a.get());
    merge.AddRasterSource(b.get());
    merge.SetGeoReferenceType(EKGRT_LATLON);
    // The clock covers the merge call alone; opening the sources before it and reading the header
    // after it are not counted.
    const double start = ScBench::Now();
    const bool bDone = bTerrain ? merge.MergeToZRPTerrain() : merge.MergeToZRPImage();
    const double seconds = ScBench::Now() - start;
    EKZRPHeader header;
    EKFStream stream;
    // A merge that reports success still counts as failed when its output cannot be opened or its
    // header cannot be loaded. The three output arguments are left untouched then.
    if (!bDone || !stream.Open(out.c_str(), EKStreamRead) || !header.Load(stream))
        return -1.0;
    nBegin = header.GetBeginLevel();
    nEnd = header.GetEndLevel();
    // Terrain is counted in blocks of 4 x 4 and images one by one, so the two rates that main
    // prints are in different units.
    const int nBag = bTerrain ? 4 : 1;
    nItems = EKUtility::CalcKVLatLonGridTotalTiles(header.GetBounds(), nBegin, nEnd, nBag, nBag);
    stream.Close();
    // The output is removed once its header has given the counts, and the stream is closed first.
    EKFile::Delete(out.c_str());
    return seconds;
}

// Overview factors for gdaladdo, each with a leading space so that the result can be appended to a
// command. Full resolution is itself a level, so 4 levels give " 2 4 8" and 1 level gives an empty
// string.
std::string Factors(int nLevels)
{
    std::string factors;
    for (int k = 1; k < nLevels; ++k)
        factors += " " + std::to_string(1 << k);
    return factors;
}

} // namespace

int main()
{
    EKGdalEnv::Init();
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/bench_merge_XXXXXX";
    const char* pszDir = mkdtemp(pattern);
    if (!pszDir)
        return 1;
    const std::string dir = pszDir;
    const std::string img[2] = {dir + "/a.tif", dir + "/b.tif"};
    const std::string dem[2] = {dir + "/a_dem.tif", dir + "/b_dem.tif"};
    for (int i = 0; i < 2; ++i)
    {
        if (!MakeSource(img[i], i, false) || !MakeSource(dem[i], i, true))
        {
            std::printf("the test rasters could not be written\n");
            EKFile::RmDir(pszDir);
            return 1;
        }
    }

    int nBegin = 0;
    int nEnd = 0;
    uint64_t nTiles = 0;
    const double ours = Merge(img[0], img[1], dir + "/merged.zrp", false, nBegin, nEnd, nTiles);
    // Rejecting zero along with the negative failure value also protects the divisions by ours
    // below.
    if (ours <= 0)
    {
        std::printf("image merge failed\n");
        EKFile::RmDir(pszDir);
        return 1;
    }
    std::printf("image merge, levels %d-%d: %.2f s, %.1f tiles/s\n", nBegin, nEnd, ours, nTiles / ours);
    // Our level L is gdal2tiles' geodetic zoom L - 1.
    const std::string zooms = std::to_string(std::max(0, nBegin - 1)) + "-" + std::to_string(nEnd - 1);
    const std::string vrt = dir + "/both.vrt";
    // The mosaic is built once and its time is added to both image chains below. A result of zero
    // or less makes them skip their commands and report a failure.
    const double buildvrt = ScBench::RunCommand("gdalbuildvrt -q " + vrt + " " + img[0] + " " + img[1]);
    for (int processes : {1, 8})
    {
        // Each process count writes to a folder of its own, g2t1 or g2t8, so the second run does
        // not meet tiles left by the first.
        const double g2t =
            buildvrt > 0 ? ScBench::RunCommand("/usr/bin/python3 /usr/bin/gdal2tiles.py -q -p geodetic -w none --processes=" +
                                               std::to_string(processes) + " -z " + zooms + " " + vrt + " " + dir +
                                               "/g2t" + std::to_string(processes))
                         : -1.0;
        if (g2t > 0)
            std::printf("gdalbuildvrt + gdal2tiles.py --processes=%d: %.2f s; our time / its time %.2f%s\n", processes,
                        buildvrt + g2t, ours / (buildvrt + g2t), processes == 1 ? " (target <= 1.0)" : "");
        else
            std::printf("gdal2tiles.py --processes=%d failed\n", processes);
    }
    const std::string mbt = dir + "/gdal.mbtiles";
    const double translate =
        buildvrt > 0 ? ScBench::RunCommand("gdal_translate -q -of MBTiles -co TILE_FORMAT=JPEG " + vrt + " " + mbt) : -1.0;
    // gdaladdo adds the lower levels to the file that gdal_translate has just written, so it runs
    // after a successful translate and the two times are summed.
    const double addo = translate > 0 ? ScBench::RunCommand("gdaladdo -q -r average " + mbt) : -1.0;
    if (addo > 0)
        std::printf("gdalbuildvrt + gdal_translate MBTiles + gdaladdo: %.2f s; our time / its time %.2f (target <= "
                    "1.0)\n",
                    buildvrt + translate + addo, ours / (buildvrt + translate + addo));
    else
        std::printf("gdal_translate MBTiles + gdaladdo failed\n");

    uint64_t nBags = 0;
    // This overwrites nBegin and nEnd with the terrain levels. The image zoom range is already
    // fixed in the zooms string, and the Factors call below needs the terrain values.
    const double terrain = Merge(dem[0], dem[1], dir + "/terrain.zrp", true, nBegin, nEnd, nBags);
    if (terrain <= 0)
    {
        std::printf("terrain merge failed\n");
        EKFile::RmDir(pszDir);
        return 1;
    }
    std::printf("terrain merge, levels %d-%d: %.2f s, %.1f bags/s\n", nBegin, nEnd, terrain, nBags / terrain);
    const std::string demVrt = dir + "/dems.vrt";
    const std::string demTif = dir + "/dems.tif";
    const double demVrtTime = ScBench::RunCommand("gdalbuildvrt -q " + demVrt + " " + dem[0] + " " + dem[1]);
    const double demTranslate =
        demVrtTime > 0 ? ScBench::RunCommand("gdal_translate -q -of GTiff -co TILED=YES " + demVrt + " " + demTif) : -1.0;
    // The overviews are matched to the levels of our own terrain: levels 6 to 9, for example,
    // would ask for factors 2, 4 and 8.
    const double demAddo = demTranslate > 0
                               ? ScBench::RunCommand("gdaladdo -q -r average " + demTif + Factors(nEnd - nBegin + 1))
                               : -1.0;
    if (demAddo > 0)
        std::printf("gdalbuildvrt + gdal_translate GTiff + gdaladdo: %.2f s; our time / its time %.2f (target <= 1.0)\n",
                    demVrtTime + demTranslate + demAddo, terrain / (demVrtTime + demTranslate + demAddo));
    else
        std::printf("the GDAL terrain chain failed\n");
    EKFile::RmDir(pszDir);
    // A GDAL chain that fails is reported in the output but leaves the exit code at 0; the code is
    // 1 when the folder, the test rasters or one of our own merges fails.
    return 0;
}
