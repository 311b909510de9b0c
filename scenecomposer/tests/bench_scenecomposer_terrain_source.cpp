// Times GetTerrainTileAt over a 2 x 2 degree folder of 150 x 150 raw Int16 tiles, cold and then
// warm record cache, against GDAL reading the same windows bilinearly through a VRT over the
// same files (with ENVI headers), and prints tiles per second of processor time and our time /
// GDAL's.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <time.h>
#include <vector>

#include <gdal.h>
#include <gdal_utils.h>

#include "ekfile.h"
#include "ekgdalenv.h"
#include "ektilesdata.h"
#include "rawtileaccessor.h"

using namespace EKC;

namespace {

// Writes sixteen adjoining raw tiles to a temporary folder, builds a VRT over them and has
// OursPass and GdalPass answer the same 256 rectangles. Both fill 33 x 33 samples per rectangle.
// main runs the pair 20 times with a new accessor and a newly opened dataset per repeat, so a
// repeat's first pass is cold and its second warm. The samples kept from the first repeat's warm
// passes are compared at the end. The raw files need their headers before the VRT is built, and
// the VRT must be closed before it is opened for reading.
const double kL0 = 32.0;
const int kN = 150;
const int kLevel = 6;   // 0.5 degree tiles
const int kFirstRow = 180;  // latitude 0
const int kFirstCol = 360;  // longitude 0
const int kTilesPerSide = 4;
const int kDest = 16;   // destination tiles per side, 0.125 degrees each
const int kSamples = 33;
const int kRepeats = 20;

double Height(double lat, double lon)
{
    // Between latitudes 0 and 2 the result stays within 400 to 1700, so it fits the Int16 samples.
    return 1000.0 + 600.0 * std::sin(lat * 7.0) * std::cos(lon * 5.0) + 50.0 * lat;
}

bool WriteEnviHeader(const EKString& rawPath, double west, double north, double res)
{
    const EKString hdr = EKFile::ChangeExt(rawPath, "hdr");
    char text[512];
    // ENVI's data type 2 is Int16, and pixel 1, 1 refers to the outer corner of the first pixel.
    // The tile's first sample lies on its edge, so the origin moves out by half a step to put
    // pixel centres on the samples.
    const int length = std::snprintf(text, sizeof text,
                                     "ENVI\nsamples = %d\nlines = %d\nbands = 1\nheader offset = 0\n"
                                     "file type = ENVI Standard\ndata type = 2\ninterleave = bsq\nbyte order = 0\n"
                                     "map info = {Geographic Lat/Lon, 1, 1, %.17g, %.17g, %.17g, %.17g, WGS-84}\n",
                                     kN, kN, west - res / 2, north + res / 2, res, res);
    return EKFile::WriteReplacing(hdr, text, (size_t)length);
}

EKTerrainTileServer* Server(const std::string& folder)
{
    // Allocates a new server on each call, so an accessor made for one repeat does not start from
    // a server that an earlier repeat has used.
    return new EKTerrainTileServer("", kL0, kN, "raw", kLevel + 1, folder.c_str(), "int16", 0, kLevel, 90, -90, -180,
                                   180);
}

struct Rect
{
    double north, south, west, east;
};

std::vector<Rect> Requests()
{
    std::vector<Rect> rects;
    // 2 / 16 = 0.125 degrees, so 4 x 4 requests fall in one 0.5 degree tile. A request spans 149 /
    // 4 = 37.25 source steps for 32 output steps, which makes nearly every sample a real
    // interpolation.
    const double side = 2.0 / kDest;
    for (int r = 0; r < kDest; ++r)
        for (int c = 0; c < kDest; ++c)
            rects.push_back({(r + 1) * side, r * side, c * side, (c + 1) * side});
    return rects;
}

// This thread's processor time: on a shared machine wall time mostly measures the other loads.
double Now()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

// One pass of our source; the sum of the samples keeps the work alive.
double OursPass(ScTest::RawTileAccessor& source, const std::vector<Rect>& rects, std::vector<short>* keep)
{
    double sum = 0.0;
    for (const Rect& r : rects)
    {
        std::unique_ptr<EKTileSTerrain> tile(source.GetTerrainTileAt(kLevel, r.north, r.south, r.west, r.east,
                                                                     kSamples, 1.0f));
        if (!tile)
            continue;
        const short* data = tile->GetElevationData();
        // Index 1089 / 2 = 544 is row 16, column 16, the centre of the tile.
        sum += data[kSamples * kSamples / 2];
        // Samples are appended in request order, because main pairs the two buffers by index; the
        // pairing needs both passes to have answered the full set of requests.
        if (keep)
            for (int i = kSamples - 1; i >= 0; --i)  // north row first, as GDAL gives them
                keep->insert(keep->end(), data + i * kSamples, data + (i + 1) * kSamples);
    }
    return sum;
}

double GdalPass(GDALDatasetH dataset, const std::vector<Rect>& rects, std::vector<short>* keep)
{
    double gt[6];
    GDALGetGeoTransform(dataset, gt);
    const int width = GDALGetRasterXSize(dataset);
    const int height = GDALGetRasterYSize(dataset);
    GDALRasterBandH band = GDALGetRasterBand(dataset, 1);
    std::vector<short> buffer(kSamples * kSamples);
    double sum = 0.0;
    for (const Rect& r : rects)
    {
        // Pixel centres of the buffer on the corner-aligned sample positions.
        const double step = (r.east - r.west) / (kSamples - 1);
        // Widening by half a step on both sides makes the window 33 steps wide for 33 output
        // pixels. For the westmost request, step is 0.0039 and x0 comes to about -0.08, x1 to
        // about 38.33.
        double x0 = (r.west - step / 2 - gt[0]) / gt[1];
        double x1 = (r.east + step / 2 - gt[0]) / gt[1];
        double y0 = (r.north + step / 2 - gt[3]) / gt[5];
        double y1 = (r.south - step / 2 - gt[3]) / gt[5];
        // Requests on the border of the data reach a fraction of a pixel outside the raster, here
        // -0.08, and GDAL refuses windows that leave it.
        x0 = std::max(0.0, x0);
        y0 = std::max(0.0, y0);
        x1 = std::min<double>(width, x1);
        y1 = std::min<double>(height, y1);
        GDALRasterIOExtraArg extra;
        INIT_RASTERIO_EXTRA_ARG(extra);
        extra.eResampleAlg = GRIORA_Bilinear;
        // Without this flag GDAL resamples from the whole-pixel window and ignores the fractional
        // offsets below, which would shift the samples against ours.
        extra.bFloatingPointWindowValidity = TRUE;
        extra.dfXOff = x0;
        extra.dfYOff = y0;
        extra.dfXSize = x1 - x0;
        extra.dfYSize = y1 - y0;
        // The whole-pixel window has to enclose the fractional one, hence floor at the start and
        // ceil at the end: 0 to 38.33 becomes 0 to 39.
        const int nx0 = (int)std::floor(x0);
        const int ny0 = (int)std::floor(y0);
        const int nx1 = std::min(width, (int)std::ceil(x1));
        const int ny1 = std::min(height, (int)std::ceil(y1));
        if (GDALRasterIOEx(band, GF_Read, nx0, ny0, nx1 - nx0, ny1 - ny0, buffer.data(), kSamples, kSamples, GDT_Int16,
                           0, 0, &extra) != CE_None)
            continue;
        sum += buffer[kSamples * kSamples / 2];
        if (keep)
            keep->insert(keep->end(), buffer.begin(), buffer.end());
    }
    return sum;
}

} // namespace

int main()
{
    EKGdalEnv::Init();
    char pattern[] = "/tmp/bench_terrain_source_XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const std::string folder = pattern;
    std::unique_ptr<EKTerrainTileServer> server(Server(folder));
    const double d = std::ldexp(kL0, -kLevel);
    // 150 samples reach from edge to edge of a tile, which makes 149 steps; neighbouring tiles
    // therefore repeat their shared edge.
    const double res = d / (kN - 1);
    std::vector<std::string> files;
    for (int r = kFirstRow; r < kFirstRow + kTilesPerSide; ++r)
        for (int c = kFirstCol; c < kFirstCol + kTilesPerSide; ++c)
        {
            // Row 180 starts at 180 * 0.5 - 90 = 0 degrees, and its north edge is (180 + 1) * 0.5
            // - 90 = 0.5, the value the header takes.
            if (!ScTest::WriteRawTile(*server, kLevel, r, c, Height) ||
                !WriteEnviHeader(server->GetTilePath(kLevel, r, c), c * d - 180.0, (r + 1) * d - 90.0, res))
            {
                std::fprintf(stderr, "cannot write the tile folder\n");
                return 1;
            }
            files.push_back(server->GetTilePath(kLevel, r, c).Cstr());
        }
    // These pointers refer to the strings in files, so they are collected only after that vector
    // has stopped growing.
    std::vector<const char*> names;
    for (const std::string& f : files)
        names.push_back(f.c_str());
    const std::string vrt = folder + "/tiles.vrt";
    int usageError = 0;
    GDALDatasetH built = GDALBuildVRT(vrt.c_str(), (int)names.size(), nullptr, names.data(), nullptr, &usageError);
    if (!built)
    {
        std::fprintf(stderr, "cannot build the VRT\n");
        return 1;
    }
    // Closing writes the VRT to disk, where the timed loop opens it by name.
    GDALClose(built);

    const std::vector<Rect> rects = Requests();
    const double tiles = (double)rects.size() * kRepeats;
    double sink = 0.0;

    double oursCold = 0.0, oursWarm = 0.0, gdalCold = 0.0, gdalWarm = 0.0;
    std::vector<short> ours, theirs;
    for (int k = 0; k < kRepeats; ++k)
    {
        // The accessor is made before the clock starts, whereas GDALOpen below counts towards
        // GDAL's cold time.
        ScTest::RawTileAccessor source(Server(folder));
        double t = Now();
        sink += OursPass(source, rects, nullptr);
        oursCold += Now() - t;
        t = Now();
        // Only the first repeat copies samples out, and it does so in the warm pass of both sides,
        // so the cost falls on both alike.
        sink += OursPass(source, rects, k == 0 ? &ours : nullptr);
        oursWarm += Now() - t;

        t = Now();
        GDALDatasetH dataset = GDALOpen(vrt.c_str(), GA_ReadOnly);
        sink += GdalPass(dataset, rects, nullptr);
        gdalCold += Now() - t;
        t = Now();
        sink += GdalPass(dataset, rects, k == 0 ? &theirs : nullptr);
        gdalWarm += Now() - t;
        // Closing here makes the next repeat open the VRT afresh for its cold pass.
        GDALClose(dataset);
    }

    double diff = 0.0;
    const size_t count = std::min(ours.size(), theirs.size());
    for (size_t i = 0; i < count; ++i)
        diff += std::fabs((double)ours[i] - theirs[i]);
    // Printing sink makes the summed samples an observable result, so the passes cannot be
    // optimised away.
    std::printf("bench_scenecomposer_terrain_source: %zu tiles of %d x %d per pass, %d passes (checksum %.0f)\n",
                rects.size(), kSamples, kSamples, kRepeats, sink);
    // Prints -1 when nothing could be compared, instead of dividing by zero.
    std::printf("mean |ours - GDAL| per sample: %.3f m over %zu samples\n", count ? diff / count : -1.0, count);
    // The ratio divides our time by GDAL's, so below 1 ours is faster: 0.5 s against 1 s gives
    // 0.5.
    std::printf("cold  ours %9.0f tiles/s  GDAL %9.0f tiles/s  ratio %.3f (target <= 1.0)\n", tiles / oursCold,
                tiles / gdalCold, oursCold / gdalCold);
    std::printf("warm  ours %9.0f tiles/s  GDAL %9.0f tiles/s  ratio %.3f (target <= 0.2)\n", tiles / oursWarm,
                tiles / gdalWarm, oursWarm / gdalWarm);
    EKFile::RmDir(folder.c_str());
    return 0;
}
