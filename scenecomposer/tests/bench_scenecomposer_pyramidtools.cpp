// Pyramid tools against GDAL on the same pixels: a 64 × 64-tile JPEG pyramid (level 12, 256
// samples a tile, 4096 tiles) made here, and an MBTiles of the same tiles made from them with
// gdal_translate (not timed). Times the pyramid-file accessor's 256 × 256 windows against
// GDALRasterIO of the same windows, the rebuild against gdaladdo -r average building the same
// levels, and the clip of the western half against gdal_translate -projwin plus gdaladdo. Prints
// each ratio (above 1: ours is faster). Not part of the test run.
#include <gdal.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ekimagedata.h"
#include "ekimgutility.h"
#include "ekrasterbuildpyramid.h"
#include "ekrasterclip.h"
#include "ekzrpimageaccessor.h"
#include "zrpwriter.h"

using namespace EKC;

namespace {

const int kLevel = 12;
const int kTiles = 64;
const int kSize = 256;
const int kFirstCol = 3200;
const int kFirstRow = 2300;
const double kTile = 360.0 / 4096.0;

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One tile's 24-bit rows (B, G, R): smooth gradients that differ per tile, as imagery does.
std::vector<unsigned char> TilePixels(int row, int col)
{
    std::vector<unsigned char> pixels(size_t(kSize) * kSize * 3);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            unsigned char* p = pixels.data() + (size_t(y) * kSize + x) * 3;
            p[0] = (unsigned char)(x + col * 7);
            p[1] = (unsigned char)(y + row * 5);
            p[2] = (unsigned char)((x ^ y) / 2 + 64);
        }
    return pixels;
}

PyramidTest::Bytes ZmqTile(int row, int col)
{
    const std::vector<unsigned char> pixels = TilePixels(row, col);
    unsigned char* out = nullptr;
    unsigned int length = 0;
    if (!EKImgUtility::SaveImageToMemory(pixels.data(), kSize, kSize, 24, out, length, ".zmq"))
        return {};
    PyramidTest::Bytes bytes(out, out + length);
    delete[] out;
    return bytes;
}

EKRect2d TileBounds(int row, int col)
{
    const double west = col * kTile - 180.0, south = row * kTile - 180.0;
    return EKRect2d(west, south + kTile, west + kTile, south);
}

int Run(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str());
}

// Writes the pyramid, its tiles as JPEG files and a VRT mosaic of them for GDAL.
bool MakeData(const std::string& dir)
{
    const EKRect2d first = TileBounds(kFirstRow, kFirstCol);
    const EKRect2d last = TileBounds(kFirstRow + kTiles - 1, kFirstCol + kTiles - 1);
    // Inset so the east and north edges stay in the last tile.
    const EKRect2d bounds(first.left + 1e-9, last.top - 1e-9, last.right - 1e-9, first.bottom + 1e-9);
    PyramidTest::ZrpWriter writer(EKTFT_ZMQ, 1, 1, bounds, kLevel, kLevel);
    writer.Header().SetGeoReferenceType(EKGRT_LATLON);
    writer.Header().SetTileSampleSize(kSize);
    std::string vrt;
    char line[512];
    std::snprintf(line, sizeof(line),
                  "<VRTDataset rasterXSize=\"%d\" rasterYSize=\"%d\"><SRS>EPSG:4326</SRS>"
                  "<GeoTransform>%.12f, %.15f, 0, %.12f, 0, %.15f</GeoTransform>\n",
                  kTiles * kSize, kTiles * kSize, first.left, kTile / kSize, last.top, -kTile / kSize);
    vrt = line;
    std::vector<std::string> bands(3);
    const bool ok = writer.Write(dir + "/src.zrp", [&](int level, int row, int col) {
        PyramidTest::Bytes blob = ZmqTile(row, col);
        // The ".zmq" blob is an 8-byte prefix and a JPEG for opaque tiles.
        char name[64];
        std::snprintf(name, sizeof(name), "/tiles/%d_%d.jpg", row, col);
        PyramidTest::WriteBytes(dir + name, PyramidTest::Bytes(blob.begin() + 8, blob.end()));
        const int x = (col - kFirstCol) * kSize, y = (kFirstRow + kTiles - 1 - row) * kSize;
        for (int b = 0; b < 3; ++b)
        {
            std::snprintf(line, sizeof(line),
                          "<SimpleSource><SourceFilename relativeToVRT=\"1\">%s</SourceFilename>"
                          "<SourceBand>%d</SourceBand><SrcRect xOff=\"0\" yOff=\"0\" xSize=\"%d\" ySize=\"%d\"/>"
                          "<DstRect xOff=\"%d\" yOff=\"%d\" xSize=\"%d\" ySize=\"%d\"/></SimpleSource>\n",
                          name + 1, b + 1, kSize, kSize, x, y, kSize, kSize);
            bands[b] += line;
        }
        (void)level;
        return blob;
    });
    if (!ok)
        return false;
    const char* colours[3] = {"Red", "Green", "Blue"};
    for (int b = 0; b < 3; ++b)
    {
        std::snprintf(line, sizeof(line), "<VRTRasterBand dataType=\"Byte\" band=\"%d\"><ColorInterp>%s</ColorInterp>\n",
                      b + 1, colours[b]);
        vrt += line + bands[b] + "</VRTRasterBand>\n";
    }
    vrt += "</VRTDataset>\n";
    return PyramidTest::WriteBytes(dir + "/src.vrt", PyramidTest::Bytes(vrt.begin(), vrt.end())) &&
           Run("gdal_translate -q -of MBTiles -co TILE_FORMAT=JPEG '" + dir + "/src.vrt' '" + dir + "/src.mbtiles'") ==
               0;
}

void PrintRatio(const char* what, double ours, double theirs, const char* unit, double target, bool higherIsBetter)
{
    const double ratio = higherIsBetter ? ours / theirs : theirs / ours;
    std::printf("%-44s ours %10.2f %-7s GDAL %10.2f %-7s ratio %.2f (target >= %.1f)\n", what, ours, unit, theirs,
                unit, ratio, target);
}

// Pixel window of a longitude/latitude rectangle in a Web Mercator raster.
void MercatorWindow(const double gt[6], const EKRect2d& r, int& x, int& y, int& w, int& h)
{
    const double R = 6378137.0, d = M_PI / 180.0;
    auto px = [&](double lon) { return (R * lon * d - gt[0]) / gt[1]; };
    auto py = [&](double lat) { return (R * std::log(std::tan(M_PI / 4 + lat * d / 2)) - gt[3]) / gt[5]; };
    x = int(std::floor(px(r.left)));
    y = int(std::floor(py(r.top)));
    w = std::max(1, int(std::ceil(px(r.right))) - x);
    h = std::max(1, int(std::ceil(py(r.bottom))) - y);
}

} // namespace

int main()
{
    std::setlocale(LC_NUMERIC, "C");
    GDALAllRegister();
    char dirTemplate[] = "/tmp/orv-pyramidtools-XXXXXX";
    const char* pszDir = mkdtemp(dirTemplate);
    if (!pszDir)
        return 1;
    const std::string dir = pszDir;
    Run("mkdir -p '" + dir + "/tiles'");
    std::printf("making a %d-tile pyramid and its MBTiles copy in %s\n", kTiles * kTiles, dir.c_str());
    if (!MakeData(dir))
    {
        std::printf("cannot make the test data\n");
        return 1;
    }

    // 1. 256 × 256 windows over every tile of the finest level.
    EKZRPImageAccessor accessor;
    accessor.SetDataPath((dir + "/src.zrp").c_str());
    EKImageData image(kSize, kSize, EKPF_BYTE_BGR);
    image.CreateData();
    auto start = std::chrono::steady_clock::now();
    int delivered = 0;
    for (int r = kFirstRow; r < kFirstRow + kTiles; ++r)
        for (int c = kFirstCol; c < kFirstCol + kTiles; ++c)
        {
            const EKRect2d b = TileBounds(r, c);
            if (accessor.GetImageData(&image, kLevel, b.top, b.bottom, b.left, b.right, kSize, false) &&
                image.m_bHasData)
                ++delivered;
        }
    const double oursRate = kTiles * kTiles / Seconds(start);
    GDALDatasetH hMb = GDALOpen((dir + "/src.mbtiles").c_str(), GA_ReadOnly);
    if (!hMb)
        return 1;
    double gt[6];
    GDALGetGeoTransform(hMb, gt);
    std::vector<unsigned char> buffer(size_t(kSize) * kSize * 3);
    int bands[3] = {1, 2, 3};
    start = std::chrono::steady_clock::now();
    for (int r = kFirstRow; r < kFirstRow + kTiles; ++r)
        for (int c = kFirstCol; c < kFirstCol + kTiles; ++c)
        {
            int x, y, w, h;
            MercatorWindow(gt, TileBounds(r, c), x, y, w, h);
            GDALDatasetRasterIO(hMb, GF_Read, x, y, w, h, buffer.data(), kSize, kSize, GDT_Byte, 3, bands, 3,
                                kSize * 3, 1);
        }
    const double gdalRate = kTiles * kTiles / Seconds(start);
    GDALClose(hMb);
    std::printf("windows with data: %d of %d\n", delivered, kTiles * kTiles);
    PrintRatio("GetImageData 256 x 256 per output tile", oursRate, gdalRate, "tiles/s", 1.0, true);

    // 2. The rebuild of levels 1–11 against gdaladdo building the same 11 levels.
    EKRasterBuildPyramid build;
    build.SetSrcPath((dir + "/src.zrp").c_str());
    build.SetSavePath((dir + "/rebuilt.zrp").c_str());
    start = std::chrono::steady_clock::now();
    const bool built = build.Build();
    const double buildSeconds = Seconds(start);
    Run("cp '" + dir + "/src.mbtiles' '" + dir + "/copy.mbtiles'");
    start = std::chrono::steady_clock::now();
    Run("gdaladdo -q -r average '" + dir + "/copy.mbtiles' 2 4 8 16 32 64 128 256 512 1024 2048");
    const double addoSeconds = Seconds(start);
    std::printf("rebuild %s\n", built ? "succeeded" : "FAILED");
    PrintRatio("Build (levels 1-12)", buildSeconds, addoSeconds, "s", 1.0, false);

    // 3. The western half of the extent over all levels of the rebuilt pyramid.
    const EKRect2d first = TileBounds(kFirstRow, kFirstCol);
    const EKRect2d last = TileBounds(kFirstRow + kTiles - 1, kFirstCol + kTiles - 1);
    const double middle = (first.left + last.right) / 2;
    EKRasterClip clip;
    clip.SetSrcPath((dir + "/rebuilt.zrp").c_str());
    clip.SetSavePath((dir + "/clipped.zrp").c_str());
    clip.SetClipRange(first.left, first.bottom, middle, last.top, 1, kLevel);
    start = std::chrono::steady_clock::now();
    const bool clipped = clip.Clip();
    const double clipSeconds = Seconds(start);
    char window[256];
    std::snprintf(window, sizeof(window), "-projwin_srs EPSG:4326 -projwin %.9f %.9f %.9f %.9f", first.left, last.top,
                  middle, first.bottom);
    start = std::chrono::steady_clock::now();
    Run("gdal_translate -q -of MBTiles -co TILE_FORMAT=JPEG " + std::string(window) + " '" + dir + "/src.mbtiles' '" +
        dir + "/half.mbtiles'");
    Run("gdaladdo -q -r average '" + dir + "/half.mbtiles' 2 4 8 16 32 64 128 256 512 1024 2048");
    const double halfSeconds = Seconds(start);
    std::printf("clip %s\n", clipped ? "succeeded" : "FAILED");
    PrintRatio("Clip (western half, levels 1-12)", clipSeconds, halfSeconds, "s", 1.0, false);

    Run("rm -rf '" + dir + "'");
    return built && clipped ? 0 : 1;
}
