// The pixel-push import worker: each source pixel lands at up to four points of the finest
// level's tiles, the first value of a tile pixel stays, and skipped pixels write nothing.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <tuple>

#include "ekimagedata.h"
#include "ekpixeldatamultiband.h"
#include "ekrasterimporter.h"
#include "ekrasterimportthread3.h"
#include "ekrirastertile.h"
#include "ekrirastertilecache.h"
#include "fakerastersource.h"

using namespace EKC;

namespace {

const int kLevel = 8;
const double kTile = 360.0 / 256.0; // degrees of a level 8 tile
const int kRow = 150;
const int kCol = 200;
const int kSide = 8; // tile pixels

double TileLeft(double cols) { return (kCol + cols) * kTile - 180.0; }
double TileBottom(double rows) { return (kRow + rows) * kTile - 180.0; }

// Tile row, tile column, pixel row B, pixel column A → B, G, R, A.
typedef std::map<std::tuple<int, int, int, int>, std::array<unsigned char, 4>> Written;

struct PushRun
{
    int width, height, bands;
    double west, south, east, north; // in tiles from (kRow, kCol)
    int lastCacheCol;                // tile columns kCol … this are in the cache's range
    std::function<void(int e, int i, unsigned char* pixel)> pixel;
    bool filter = false;
};

// Runs one worker over every pixel of a source and answers what the four tiles got.
Written Push(const PushRun& run)
{
    const EKRect2d bounds(TileLeft(run.west), TileBottom(run.north), TileLeft(run.east), TileBottom(run.south));
    ScTest::FakeRasterSource source(run.width, run.height, run.bands, bounds);
    EKRasterImporter importer;
    importer.SetImportType(0);
    importer.SetRasterSource(&source);
    importer.SetGeoReferenceType(EKGRT_LATLON);
    importer.SetTileSampleSize(kSide);
    if (run.filter)
    {
        const unsigned char noValue[4] = {0, 0, 0, 255};
        importer.SetFilterParament(noValue, 0, 5);
    }
    importer.GetTileCache().SetTileSampleSize(kSide);
    importer.GetTileCache().SetTileRange(kRow, kRow + 1, kCol, run.lastCacheCol);

    EKPixelDataMultiBand strip(run.width, run.height, run.bands, 1);
    for (int i = 0; i < run.height; ++i)
        for (int e = 0; e < run.width; ++e)
            run.pixel(e, i, strip.GetData() + (size_t(i) * run.width + e) * run.bands);

    EKRasterImportThread3 worker;
    worker.SetRasterSource(&source);
    worker.SetRasterImporter(&importer);
    worker.SetPixelDataMultiBand(&strip);
    worker.SetProcessPixelRange(kLevel, 0, run.height - 1, 0, run.width - 1);
    worker.SetSrcPixelRange(0, run.height - 1, 0, run.width - 1, run.height, run.width);
    worker.SetLevelTotalTiles(4);
    importer.SetPendingThreads(1);
    worker.start(0);
    worker.join();
    EXPECT_EQ(0, importer.GetPendingThreads());

    Written written;
    for (int r = kRow; r <= kRow + 1; ++r)
        for (int c = kCol; c <= run.lastCacheCol; ++c)
        {
            auto* pTile = dynamic_cast<EKRIImageTile*>(importer.GetTileCache().FetchTile(kLevel, r, c));
            int filled = 0;
            for (int b = 0; b < kSide; ++b)
                for (int a = 0; a < kSide; ++a)
                {
                    const unsigned char* p = pTile->GetImage()->GetData() + (size_t(b) * kSide + a) * 4;
                    if (p[3] == 0)
                        continue;
                    ++filled;
                    written[std::make_tuple(r - kRow, c - kCol, b, a)] = {p[0], p[1], p[2], p[3]};
                }
            EXPECT_EQ(filled, pTile->GetPixelCount()) << r << "/" << c;
        }
    return written;
}

void Colour(int e, int i, unsigned char* pixel)
{
    pixel[0] = (unsigned char)(10 + e);
    pixel[1] = (unsigned char)(20 + i);
    pixel[2] = 30;
}

// The tile value of Colour(e, i) through the source's default band order 2, 1, 0.
std::array<unsigned char, 4> Value(int e, int i)
{
    return {30, (unsigned char)(20 + i), (unsigned char)(10 + e), 255};
}

} // namespace

TEST(RasterImportThread3, PixelsLandAtTheirPoints)
{
    // 2 × 2 pixels from 0.75 to 1.75 tiles: pixel (0, 0) is written at four points in four
    // tiles, the last-column and last-row pixels at one point each.
    PushRun straddling{2, 2, 3, 0.75, 0.75, 1.75, 1.75, kCol + 1, Colour};
    const Written expected = {
        {{0, 0, 6, 6}, Value(0, 0)}, {{0, 1, 6, 2}, Value(0, 0)}, {{1, 0, 2, 6}, Value(0, 0)},
        {{1, 1, 2, 2}, Value(0, 0)}, {{0, 1, 6, 6}, Value(1, 0)}, {{1, 0, 6, 6}, Value(0, 1)},
        {{1, 1, 6, 6}, Value(1, 1)},
    };
    EXPECT_EQ(expected, Push(straddling));

    // Tiles outside the cache's range take nothing, and the others only their own points.
    PushRun narrow = straddling;
    narrow.lastCacheCol = kCol;
    const Written inRange = {
        {{0, 0, 6, 6}, Value(0, 0)}, {{1, 0, 2, 6}, Value(0, 0)}, {{1, 0, 6, 6}, Value(0, 1)},
    };
    EXPECT_EQ(inRange, Push(narrow));
}

TEST(RasterImportThread3, FirstValueOfATilePixelStays)
{
    // 3 × 2 pixels a sixteenth of a tile wide: all on tile pixel (4, 4).
    PushRun dense{3, 2, 3, 0.5, 0.5, 0.5625, 0.5625, kCol, Colour};
    const Written expected = {{{0, 0, 4, 4}, Value(0, 0)}};
    EXPECT_EQ(expected, Push(dense));
}

TEST(RasterImportThread3, TransparentAndNoValuePixelsAreSkipped)
{
    // 2 × 2 four-band pixels inside tile (0, 0), a quarter tile apart.
    PushRun alpha{2, 2, 4, 0.25, 0.25, 0.5, 0.5, kCol, [](int e, int i, unsigned char* pixel) {
                  Colour(e, i, pixel);
                  pixel[3] = e == 0 ? 0 : 255;
              }};
    const Written opaqueOnly = {{{0, 0, 2, 4}, Value(1, 0)}, {{0, 0, 4, 4}, Value(1, 1)}};
    EXPECT_EQ(opaqueOnly, Push(alpha));

    PushRun noValue{2, 2, 3, 0.25, 0.25, 0.5, 0.5, kCol, [](int e, int i, unsigned char* pixel) {
                    Colour(e, i, pixel);
                    if (i == 1)
                        pixel[0] = pixel[1] = pixel[2] = 3; // within 5 of black
                }};
    noValue.filter = true;
    const Written kept = {{{0, 0, 2, 2}, Value(0, 0)}, {{0, 0, 2, 3}, Value(0, 0)}, {{0, 0, 3, 2}, Value(0, 0)},
                          {{0, 0, 3, 3}, Value(0, 0)}, {{0, 0, 2, 4}, Value(1, 0)}};
    EXPECT_EQ(kept, Push(noValue));
}

TEST(RasterImportThread3, NoValueTestFollowsTheBandOrder)
{
    const unsigned char noValue[4] = {1, 2, 3, 0};
    const int order[4] = {2, 1, 0, 3};
    const unsigned char pixel[4] = {3, 2, 1, 0};
    EXPECT_TRUE(EKRasterImportThread3::IsPixelBelongThreshold(pixel, noValue, 0.0f, 3, order));
    EXPECT_FALSE(EKRasterImportThread3::IsPixelBelongThreshold(pixel, noValue, 1.0f, 3, nullptr));
    EXPECT_TRUE(EKRasterImportThread3::IsPixelBelongThreshold(pixel, noValue, 2.0f, 3, nullptr));
}
