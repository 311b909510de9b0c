// Terrain grids and raster blocks: sample formats, bilinear and nearest resampling with no-data
// and transparency, grid resampling, copying, and the palette and scanline helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "ekcolordicttable.h"
#include "ekcolor3.h"
#include "ekcolorset.h"
#include "ekpixeldatamultiband.h"
#include "ekrasterfilter.h"
#include "ekrasterscanline.h"
#include "ekterraindata.h"

using namespace EKC;

namespace {

// A grid whose sample (row, col) is f(row, col).
template <class F>
EKTerrainData Grid(int w, int h, int format, F f)
{
    // CreateData must come before the first SetValue, as a grid without samples has nowhere to
    // store them.
    EKTerrainData grid(w, h, format);
    grid.CreateData();
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            grid.SetValue(r, c, f(r, c));
    return grid;
}

} // namespace

TEST(TerrainData, SamplesConvertToEachDataFormat)
{
    struct Case
    {
        int format;
        double in;
        double out;
    };
    // Integer formats cut toward zero and stop at their limits, and NaN becomes 0. For format 7
    // the expected limit is 2^63, the nearest double to the largest 64-bit integer. The 1e-300 for
    // format 8 would vanish in a 32-bit float.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {{1, -3.0, 0.0},      {1, 300.0, 255.0},   {1, 7.9, 7.0},        {2, 123.9, 123.0},
                          {2, -5.5, -5.0},     {2, 40000.0, 32767.0}, {2, nan, 0.0},      {3, 70000.0, 65535.0},
                          {4, 1.5, 1.5},       {5, -2e10, -2147483648.0}, {6, -1.0, 0.0}, {7, 1e19, 9.223372036854775807e18},
                          {8, 1e-300, 1e-300}};
    for (const Case& c : cases)
    {
        EKTerrainData grid(2, 1, c.format);
        ASSERT_TRUE(grid.CreateData()) << c.format;
        // Index 1 is (0, 1) in a grid 2 wide. The check that sample 0 is still 0 catches a write
        // of the wrong width or place, and shows that new samples start at zero.
        grid.SetValue(1, c.in);
        EXPECT_EQ(c.out, grid.GetValue(0, 1)) << c.format << " " << c.in;
        EXPECT_EQ(0.0, grid.GetValue(0)) << c.format;
    }
    EKTerrainData grid(2, 2, EKRDF_FLOAT32);
    EXPECT_FALSE(EKTerrainData(2, 2, 0).CreateData());
    EXPECT_EQ(0.0, grid.GetValue(0));  // no samples yet
    grid.CreateData();
    grid.SetValue(5, 1.0);             // outside: ignored
    // Row 2 is outside a grid of height 2, so this write is ignored as well.
    grid.SetValue(2, 0, 1.0);
    EXPECT_EQ(0.0, grid.GetValue(-1));
    EXPECT_EQ(0.0, grid.GetValue(1, 2));
}

TEST(TerrainData, BilinearValueHonoursNoData)
{
    // Row 0 is the south row: (0,0)=0, (0,1)=10, (1,0)=20, (1,1)=30.
    EKTerrainData grid = Grid(2, 2, EKRDF_FLOAT32, [](int r, int c) { return 20.0 * r + 10.0 * c; });
    EXPECT_DOUBLE_EQ(15.0, grid.GetBRasampleValue(0.5, 0.5, 0));
    // The first argument is the row: 20 * 0.25 + 10 * 1.0 = 15. Swapped arguments would give 22.5.
    EXPECT_DOUBLE_EQ(15.0, grid.GetBRasampleValue(0.25, 1.0, 0));
    EXPECT_DOUBLE_EQ(10.0, grid.GetBRasampleValue(-1.0, 5.0, 0));  // clamped to the grid

    // 30 is the value of (1, 1). A no-data sample that has any weight makes the whole result
    // no-data instead of blending in.
    grid.m_dNoDataValue = 30.0;
    EXPECT_DOUBLE_EQ(30.0, grid.GetBRasampleValue(0.5, 0.5, 0));
    EXPECT_DOUBLE_EQ(5.0, grid.GetBRasampleValue(0.0, 0.5, 0));  // the void has weight 0 here
    EXPECT_DOUBLE_EQ(15.0, grid.GetBRasampleValue(0.5, 0.5, 1));  // flag: plain interpolation

    // FLOAT64 is needed because a float would round the tiny offset away. A sample 1e-11 from the
    // no-data value still counts as no-data, while one 1e-9 away does not.
    EKTerrainData wide = Grid(2, 1, EKRDF_FLOAT64, [](int, int c) { return c ? -9999.0 + 1e-11 : 4.0; });
    wide.SetNoDataValue(-9999.0);
    EXPECT_DOUBLE_EQ(-9999.0, wide.GetBRasampleValue(0.0, 0.5));
    wide.SetValue(1, -9999.0 + 1e-9);
    EXPECT_NE(-9999.0, wide.GetBRasampleValue(0.0, 0.5));
    // A grid without samples gives the default no-data value.
    EXPECT_EQ(-9999.0, EKTerrainData().GetBRasampleValue(0.0, 0.0));
}

TEST(TerrainData, BandResamplersGiveValuesAndTransparency)
{
    // Three bands; the south-west sample is black (0, 0, 0), the rest are colours.
    EKTerrainData r = Grid(2, 2, EKRDF_UINT8, [](int y, int x) { return y + x == 0 ? 0.0 : 200.0; });
    // With red 200, green 100 and blue 40 * (y + x), the bands differ, so a mixed-up band order
    // shows in v.
    EKTerrainData g = Grid(2, 2, EKRDF_UINT8, [](int y, int x) { return y + x == 0 ? 0.0 : 100.0; });
    EKTerrainData b = Grid(2, 2, EKRDF_UINT8, [](int y, int x) { return y + x == 0 ? 0.0 : 40.0 * (y + x); });
    EKArray<EKTerrainData*> bands;
    bands.Add(&r);
    bands.Add(&g);
    bands.Add(&b);
    EKArray<double> black;
    for (int i = 0; i < 3; ++i)
        black.Add(0.0);
    double v[3];

    // The return value is the alpha, 0 or 255. One transparent corner with weight is enough for 0,
    // yet v is still filled: red (0 + 3 * 200) / 4 = 150, blue (0 + 40 + 40 + 80) / 4 = 40.
    EXPECT_EQ(0, EKTerrainData::GetBRasampleValue(0.5, 0.5, bands, black, false, 1e-10, v));
    EXPECT_DOUBLE_EQ(150.0, v[0]);
    EXPECT_DOUBLE_EQ(40.0, v[2]);
    // With the flag set, transparent corners are not looked for and the result is opaque.
    EXPECT_EQ(255, EKTerrainData::GetBRasampleValue(0.5, 0.5, bands, black, true, 1e-10, v));
    // On row 1 the black south-west sample has weight 0, so it does not make the result
    // transparent.
    EXPECT_EQ(255, EKTerrainData::GetBRasampleValue(1.0, 0.5, bands, black, false, 1e-10, v));
    // This form takes the nearest sample: (0.4, 0.4) is the black one at (0, 0), and (0.6, 0.4) is
    // the coloured one at (1, 0).
    EXPECT_EQ(0, EKTerrainData::GetValue(0.4, 0.4, bands, black, false, 1e-10, v));
    EXPECT_EQ(255, EKTerrainData::GetValue(0.6, 0.4, bands, black, false, 1e-10, v));
    EXPECT_DOUBLE_EQ(200.0, v[0]);

    // A tolerance widens the match; a missing transparent value never matches.
    EKArray<double> nearBlack;
    for (int i = 0; i < 3; ++i)
        nearBlack.Add(3.0);
    EXPECT_EQ(255, EKTerrainData::GetValue(0.0, 0.0, bands, nearBlack, false, 1e-10, v));
    // The limit itself counts as a match: each band is 0, exactly 3 away from 3.
    EXPECT_EQ(0, EKTerrainData::GetValue(0.0, 0.0, bands, nearBlack, false, 3.0, v));
    EKArray<double> partial;
    partial.Add(0.0);
    EXPECT_EQ(255, EKTerrainData::GetValue(0.0, 0.0, bands, partial, false, 1e-10, v));

    EKTerrainData odd(3, 2, EKRDF_UINT8);
    odd.CreateData();
    // All bands must have the same size. One that is 3 wide among bands 2 wide makes the result
    // transparent, although the other three could be read.
    bands.Add(&odd);
    EXPECT_EQ(0, EKTerrainData::GetValue(0.0, 0.0, bands, black, false, 1e-10, v));
}

TEST(TerrainData, GridResamplingKeepsCornersAndVoids)
{
    // 65 × 65 → 33 × 33 lands on every second sample exactly.
    EKTerrainData child = Grid(65, 65, EKRDF_FLOAT32, [](int r, int c) { return r * 1000.0 + c; });
    // The step is 64 / 32 = 2 samples, so (10, 3) reads (20, 6), which is 20006. The caller owns
    // the returned grid.
    std::unique_ptr<EKTerrainData> half(child.GetBResampleTerrain(33, 33, EKRasterFilter::BILINEAR));
    ASSERT_TRUE(half);
    EXPECT_EQ(EKRDF_FLOAT32, half->GetDataFormat());
    EXPECT_EQ(0.0, half->GetValue(0, 0));
    EXPECT_EQ(64064.0, half->GetValue(32, 32));
    EXPECT_EQ(20006.0, half->GetValue(10, 3));

    // Empty (zero) samples stay empty when the no-data value is 0.
    child.ZeroAll();
    child.SetValue(64, 64, 50.0);
    child.m_dNoDataValue = 0.0;
    std::unique_ptr<EKTerrainData> sparse(child.GetBResampleTerrain(33, 33, 1));
    EXPECT_EQ(50.0, sparse->GetValue(32, 32));
    // Reads (62, 64), two rows from the only filled sample, so the 50 must not spread there.
    EXPECT_EQ(0.0, sparse->GetValue(31, 32));

    // The five-value form chooses format and flag: 129 floats → 17 × 17 16-bit samples.
    EKTerrainData big = Grid(129, 129, EKRDF_FLOAT32, [](int r, int c) { return r + c + 0.75; });
    std::unique_ptr<EKTerrainData> small(big.GetBResampleTerrain(17, 17, EKRDF_INT16, 1, 0));
    EXPECT_EQ(EKRDF_INT16, small->GetDataFormat());
    // The step is 128 / 16 = 8, so this is sample (8, 8), 16.75, cut to 16 by the 16-bit format.
    EXPECT_EQ(16.0, small->GetValue(1, 1));
    // The width comes first: 3 columns are 64 samples apart and 2 rows are 128 apart.
    std::unique_ptr<EKTerrainData> nearest(big.GetBResampleTerrain(3, 2, EKRasterFilter::NEAREST));
    EXPECT_FLOAT_EQ(192.75f, float(nearest->GetValue(1, 1)));  // sample (128, 64)
    // The source grid has no samples, so there is nothing to resample and no grid is returned.
    EXPECT_EQ(nullptr, EKTerrainData(4, 4, EKRDF_FLOAT32).GetBResampleTerrain(2, 2, 1));
}

TEST(TerrainData, MinMaxCopyFlipAndAdoptedBuffers)
{
    // The samples run from -2 to 3. The lowest is then replaced by the no-data value and the
    // highest by NaN; both must be skipped, which leaves -1 to 2.
    EKTerrainData grid = Grid(3, 2, EKRDF_FLOAT32, [](int r, int c) { return r * 3 + c - 2.0; });
    grid.SetValue(0, 0, -9999.0);
    grid.SetValue(1, 2, std::nan(""));
    double lo = 0, hi = 0;
    ASSERT_TRUE(grid.CalcMinMax(lo, hi));
    EXPECT_EQ(-1.0, lo);
    EXPECT_EQ(2.0, hi);
    EKTerrainData empty(2, 2, EKRDF_FLOAT32);
    EXPECT_FALSE(empty.CalcMinMax(lo, hi));

    // A 2 × 2 float tile copied into a 16-bit grid at an offset that clips one column.
    EKTerrainData target(3, 3, EKRDF_INT16);
    target.CreateData();
    EKTerrainData tile = Grid(2, 2, EKRDF_FLOAT32, [](int r, int c) { return 10.7 * (r + 1) + c; });
    // The arguments are the target row and column. Tile column 0 lands in column 2 with 10.7 and
    // 21.4 cut to 10 and 21; tile column 1 would need column 3 and is dropped.
    target.CopyRasterData(1, 2, &tile);
    EXPECT_EQ(10.0, target.GetValue(1, 2));
    EXPECT_EQ(21.0, target.GetValue(2, 2));
    EXPECT_EQ(0.0, target.GetValue(1, 1));
    // With a negative offset only the tile's sample (1, 1), 22.4, falls inside, at (0, 0).
    target.CopyRasterData(-1, -1, &tile);
    EXPECT_EQ(22.0, target.GetValue(0, 0));
    target.CopyRasterData(0, 0, nullptr);

    // Same format: whole rows at once.
    EKTerrainData floats(2, 2, EKRDF_FLOAT32);
    floats.CreateData();
    floats.CopyRasterData(0, 0, &tile);
    EXPECT_FLOAT_EQ(22.4f, float(floats.GetValue(1, 1)));

    // Reverses the order of the rows, so the value from (1, 1) is found at (0, 1).
    floats.Flip();
    EXPECT_FLOAT_EQ(22.4f, float(floats.GetValue(0, 1)));

    // A buffer of floats handed over is freed as floats (the sanitizer build checks).
    EKTerrainData adopted;
    adopted.SetWidth(129);
    adopted.SetHeight(129);
    adopted.SetDataFormat(EKRDF_FLOAT32);
    // SetData takes over this very buffer, so the test must not delete it. The size and format are
    // set first because the grid reads and frees the samples by them.
    float* samples = new float[129 * 129]();
    samples[129 * 129 - 1] = 8.5f;
    adopted.SetData(samples);
    EXPECT_EQ(samples, adopted.GetData());
    EXPECT_EQ(8.5, adopted.GetValue(128, 128));
    // A copy needs a buffer of its own; if both grids held the same one, it would be freed twice.
    EKTerrainData copy(adopted);
    EXPECT_NE(copy.GetData(), adopted.GetData());
    EXPECT_EQ(8.5, copy.GetValue(128, 128));
}

TEST(TerrainData, CopyFromLinearIndexFillsInOrderAndDropsTheRest)
{
    // The linear form ignores the row ends: the four samples go to consecutive places in a target
    // 3 wide, so from index 1 they fill 1 to 4 and cross into the second row.
    const EKTerrainData tile = Grid(2, 2, EKRDF_FLOAT32, [](int r, int c) { return 10.7 * (r + 1) + c; });
    struct Case
    {
        int format;
        int index;
        std::vector<double> expected; // the 2 × 3 target's samples afterwards
    };
    const Case cases[] = {
        {EKRDF_FLOAT32, 0, {10.7, 11.7, 21.4, 22.4, 0, 0}},
        {EKRDF_INT16, 1, {0, 10, 11, 21, 22, 0}},
        // Past the end: the last samples of src are dropped.
        {EKRDF_INT16, 4, {0, 0, 0, 0, 10, 11}},
        {EKRDF_INT16, 6, {0, 0, 0, 0, 0, 0}},
        {EKRDF_INT16, -1, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " index " << c.index);
        EKTerrainData target(3, 2, c.format);
        target.CreateData();
        // A start index outside the target copies nothing. Index -1 does not shift the tile to
        // save its later samples, unlike a negative row or column offset.
        target.CopyRasterData(c.index, &tile);
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(c.expected[size_t(i)], target.GetValue(i), 1e-5) << i;
    }
    EKTerrainData target(3, 2, EKRDF_FLOAT32);
    target.CreateData();
    target.CopyRasterData(0, nullptr);
    EXPECT_EQ(0.0, target.GetValue(0));
}

TEST(TerrainData, PixelBlocksInterleaveBands)
{
    struct Case
    {
        int format;
        int bytes;
    };
    for (const Case& c : {Case{1, 1}, Case{2, 2}, Case{3, 2}, Case{4, 4}, Case{5, 4}, Case{6, 4}, Case{7, 8}, Case{8, 8}, Case{9, 0}})
        EXPECT_EQ(c.bytes, EKPixelDataMultiBand::GetPerBandValueBytes1(c.format)) << c.format;

    EKPixelDataMultiBand block(3, 2, 2, EKRDF_INT16);
    // 3 * 2 pixels with 2 bands of 2 bytes make 24 bytes, 4 for each pixel.
    ASSERT_EQ(size_t(3 * 2 * 2 * 2), block.GetSize());
    EXPECT_EQ(4, block.GetPixelBytes());
    // The bands of a pixel lie side by side, so band b of pixel i is at 2 * i + b. Pixel (1, 1) is
    // number 1 * 3 + 1 = 4, hence 400 and -4 below.
    int16_t* samples = reinterpret_cast<int16_t*>(block.GetData());
    for (int i = 0; i < 6; ++i)
    {
        samples[2 * i] = int16_t(100 * i);      // band 0
        samples[2 * i + 1] = int16_t(-i);       // band 1
    }
    EXPECT_EQ(400.0, block.GetBandValue(1, 1, 0));
    EXPECT_EQ(-4.0, block.GetBandValue(1, 1, 1));
    unsigned char pixel[4];
    ASSERT_TRUE(block.GetPixelBytes(1, 2, pixel));
    // Pixel (1, 2) is number 5, so its two samples start at index 10.
    EXPECT_EQ(0, std::memcmp(pixel, samples + 10, 4));
    EXPECT_FALSE(block.GetPixelBytes(2, 0, pixel));

    // Halfway between rows 0 and 1 in column 1, band 0 gives (100 + 400) / 2 = 250.
    EXPECT_DOUBLE_EQ(250.0, block.GetBRasampleValue(0.5, 1.0, -9999.0, false));
    samples[2 * 5] = -9999;
    EXPECT_EQ(-9999.0, block.GetBRasampleValue(0.5, 1.5, -9999.0, false));
    // With the flag set, the no-data sample is blended like any other: (100 + 200 + 400 - 9999) /
    // 4 = -2324.75.
    EXPECT_DOUBLE_EQ(-2324.75, block.GetBRasampleValue(0.5, 1.5, -9999.0, true));
    EXPECT_EQ(-9999.0, EKPixelDataMultiBand().GetBRasampleValue(0, 0, -9999.0, false));
}

TEST(TerrainData, PaletteDictionaryAndScanline)
{
    EKColorset palette;
    palette.Add(EKRGB(255, 255, 255));
    palette.Add(EKRGB(1, 2, 3));
    uint32_t colour = 0;
    ASSERT_TRUE(palette.GetColor(1.0, colour));
    EXPECT_EQ(3, EKBLUEVAL(colour));
    // Two colours give indices 0 and 1, so 2 is the first one past the end.
    EXPECT_FALSE(palette.GetColor(2.0, colour));
    EXPECT_FALSE(palette.GetColor(-1.0, colour));

    EKColorDictTable dict;
    EXPECT_FALSE(dict.HasEntries());
    dict.SetColor(7.0, EKRGB(9, 8, 7));
    EKColorDictTable copy;
    copy = dict;
    EXPECT_TRUE(copy.HasEntries());
    ASSERT_TRUE(copy.GetColor(7.0, colour));
    EXPECT_EQ(9, EKREDVAL(colour));
    // The dictionary needs the exact key; 7.5 does not fall back to the colour stored for 7.
    EXPECT_FALSE(copy.GetColor(7.5, colour));

    EKRasterScanline line(6);
    EXPECT_EQ(6, line.GetSize());
    line.GetData()[5] = 1;
    // Size 0 gives the buffer up, and GetData then returns null, so pointers taken earlier must
    // not be used again.
    line.SetSize(0);
    EXPECT_EQ(nullptr, line.GetData());
}
