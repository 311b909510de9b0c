// Times the image cache builder on an 8192 × 4096 GeoTIFF against gdal2tiles.py (one process,
// the same 180° grid and levels, PNG tiles), a 4096-tile JPEG cache packed into a pyramid
// against tar -cf of the same folder, and that pyramid unpacked with every tile re-encoded
// against mogrify re-encoding the same tiles in one process.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>


#include "benchraster.h"
#include "ekfile.h"
#include "ekgdalenv.h"
#include "ekimagecachebuilder.h"
#include "ekimagecachetopyramid.h"
#include "ekimagepyramidtocache.h"
#include "ekimgutility.h"
#include "ekpluginmanager.h"
#include "ekutility.h"

using namespace EKC;

namespace {

const int kWidth = 8192;
const int kHeight = 4096;
// Pixels of 360/8192 degrees are tile pixels of level 5 on the 180° grid: levels 0–5.
const char* const kGdalZooms = "0-5";
// The JPEG cache: 64 × 64 tiles of level 10.
const int kCacheLevel = 10;
const int kCacheRow0 = 300;
const int kCacheCol0 = 700;
const int kCacheSide = 64;

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double RunCommand(const std::string& command)
{
    const double start = Now();
    const int rc = std::system((command + " > /dev/null 2>&1").c_str());
    return rc == 0 ? Now() - start : -1.0;
}

bool MakeRaster(const std::string& path)
{
    const double transform[6] = {-180.0, 360.0 / kWidth, 0, 90.0, 0, -180.0 / kHeight};
    return ScBench::MakeBenchRaster(path, kWidth, kHeight, transform);
}

// 4096 JPEG tiles of 256 × 256 in "<dir>/cache/<level>/<row>/<col>.jpeg" and "<dir>/cache/c.git".
bool MakeJpegCache(const std::string& dir, std::vector<std::string>& files)
{
    std::vector<unsigned char> pixels(256 * 256 * 3);
    for (int row = kCacheRow0; row < kCacheRow0 + kCacheSide; ++row)
    {
        const std::string rowDir = dir + "/cache/" + std::to_string(kCacheLevel) + "/" + std::to_string(row);
        if (!EKFile::MkDir(rowDir.c_str()))
            return false;
        for (int col = kCacheCol0; col < kCacheCol0 + kCacheSide; ++col)
        {
            for (size_t i = 0; i < pixels.size(); ++i)
                pixels[i] = (unsigned char)(((i / 3) % 256) * (row % 7 + 1) + (i / 768) * (col % 5 + 1) + i % 3 * 60);
            unsigned char* pOut = nullptr;
            unsigned int nOut = 0;
            if (!EKImgUtility::SaveImageToMemory(pixels.data(), 256, 256, 24, pOut, nOut, "jpeg"))
                return false;
            const std::string path = rowDir + "/" + std::to_string(col) + ".jpeg";
            FILE* f = std::fopen(path.c_str(), "wb");
            const bool ok = f && std::fwrite(pOut, 1, nOut, f) == nOut;
            if (f)
                std::fclose(f);
            delete[] pOut;
            if (!ok)
                return false;
            files.push_back(path);
        }
    }
    const double s = 360.0 / std::ldexp(1.0, kCacheLevel);
    EKSLevelBounds levels;
    // Inside the tiles, so the range holds exactly 64 × 64 of them.
    levels.bounds = EKRect2d(kCacheCol0 * s - 180.0 + s / 4, (kCacheRow0 + kCacheSide) * s - 180.0 - s / 4,
                             (kCacheCol0 + kCacheSide) * s - 180.0 - s / 4, kCacheRow0 * s - 180.0 + s / 4);
    levels.beginLevel = kCacheLevel;
    levels.endLevel = kCacheLevel;
    return EKUtility::SaveGIT((dir + "/cache/c.git").c_str(), levels, "jpeg", 256, 0, "c", "./", EKString());
}

void Ratio(const char* what, double ours, double theirs, const char* tool, const char* target)
{
    if (ours > 0 && theirs > 0)
        std::printf("%s: ours %.2f s, %s %.2f s; its time / ours %.2f (target %s)\n", what, ours, tool, theirs,
                    theirs / ours, target);
    else
        std::printf("%s: a run failed (ours %.2f s, %s %.2f s)\n", what, ours, tool, theirs);
}

} // namespace

int main(int argc, char** argv)
{
    // "ours" runs our three jobs without the outside tools (profiling); "caches" leaves out the
    // builder and gdal2tiles.py.
    const std::string only = argc > 1 ? argv[1] : "";
    const bool bOursOnly = only == "ours";
    const bool bBuilder = only != "caches";
    EKGdalEnv::Init();
    char pattern[] = "/tmp/bench_cacheconvert_XXXXXX";
    const char* pszDir = mkdtemp(pattern);
    if (!pszDir)
        return 1;
    const std::string dir = pszDir;
    const std::string tif = dir + "/world.tif";
    std::vector<std::string> files;
    if ((bBuilder && !MakeRaster(tif)) || !MakeJpegCache(dir, files))
    {
        std::printf("the test data could not be written\n");
        EKFile::RecurseDelete(pszDir);
        EKFile::RmDir(pszDir);
        return 1;
    }

    double start = 0.0;
    if (bBuilder)
    {
        EKImageCacheBuilder builder;
        builder.SetSavePath((dir + "/built").c_str());
        builder.SetTIFFName(tif.c_str());
        builder.SetTileFileType(".png");
        start = Now();
        const double built = builder.Build() ? Now() - start : -1.0;
        const double g2t = bOursOnly ? -1.0
                                     : RunCommand("/usr/bin/python3 /usr/bin/gdal2tiles.py -q -p geodetic -d "
                                                  "--processes=1 -w none -z " +
                                                  std::string(kGdalZooms) + " " + tif + " " + dir + "/gdal2tiles");
        Ratio("cache builder, levels 0-5, PNG", built, g2t, "gdal2tiles.py --processes=1", ">= 2");
    }

    const std::string zrp = dir + "/packed.zrp";
    EKImageCacheToPyramid packer;
    packer.SetSrcCacheType(1);
    packer.SetSavePath(zrp.c_str());
    // Both runs start with the freshly written tiles on disk, not still being written back.
    ::sync();
    start = Now();
    const double packed =
        packer.LoadGIT((dir + "/cache/c.git").c_str()) && packer.Convert() ? Now() - start : -1.0;
    ::sync();
    const double tar = bOursOnly ? -1.0 : RunCommand("tar -cf " + dir + "/cache.tar -C " + dir + " cache");
    if (packed > 0)
        std::printf("cache -> pyramid: %.0f tiles/s\n", files.size() / packed);
    Ratio("cache -> pyramid, 4096 JPEG tiles (byte copy)", packed, tar, "tar -cf", ">= 1");

    EKImagePyramidToCache unpacker;
    unpacker.SetSrcPath(zrp.c_str());
    unpacker.SetSavePath((dir + "/unpacked/c.git").c_str());
    unpacker.SetCacheTileFileExt("jpeg");
    const EKZRPHeader& h = packer.GetPyramidHeader();
    double west, south, east, north;
    h.GetBounds(west, south, east, north);
    unpacker.SetConvertRange(west, south, east, north, kCacheLevel, kCacheLevel);
    EKFile::MkDir((dir + "/unpacked").c_str());
    EKFile::MkDir((dir + "/mogrified").c_str());
    start = Now();
    const double unpacked = unpacker.Convert() ? Now() - start : -1.0;
    // One process re-encodes every tile; the shell expands the list (same-named tiles of
    // different rows overwrite each other in the output folder, after being encoded).
    const double mogrify = bOursOnly ? -1.0 : RunCommand("mogrify -format jpeg -path " + dir + "/mogrified " + dir + "/cache/" +
                                      std::to_string(kCacheLevel) + "/*/*.jpeg");
    if (unpacked > 0)
        std::printf("pyramid -> cache: %.0f tiles/s\n", files.size() / unpacked);
    Ratio("pyramid -> cache, 4096 tiles re-encoded as JPEG", unpacked, mogrify, "mogrify", ">= 1");
    EKFile::RecurseDelete(pszDir);
    EKFile::RmDir(pszDir);
    return 0;
}
