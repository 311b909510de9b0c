// ASCII grids read into datasets, and terrain tiles cut from a dataset with a flattened
// rectangle blending into the surrounding heights.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "ekascallgridpump.h"
#include "ekdatasetterrainaccessor.h"
#include "ekterraindataset.h"
#include "ektilesdata.h"

using namespace EKC;

namespace {

// Gives every test its own temporary folder, writes grid text into it and reads it back through
// the pump. The folder goes with the fixture, so no file carries over to another test.
class ScTerrainExportAsciiGrid : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Opening for writing truncates, so a name can be used again within a test. The file is closed
    // when the function returns, before the pump opens it.
    std::string Write(const char* name, const std::string& text)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), qint64(text.size()));
        return path.toStdString();
    }

    // Takes ownership of the pump's raw result; a null pointer means that the text was not usable.
    std::unique_ptr<EKTerrainDataset> Read(const char* name, const std::string& text)
    {
        return std::unique_ptr<EKTerrainDataset>(EKAscallGridPump::Read(Write(name, text).c_str()));
    }

    QTemporaryDir m_dir;
};

const char* const kHeader = "ncols 3\nnrows 2\nxllcorner 100\nyllcorner 30\ncellsize 0.5\nNODATA_value -9999\n";

// heights(x, y) = 1000 + 100 x + 10 y over a 2° × 2° dataset of 201 × 201 samples.
std::unique_ptr<EKTerrainDataset> RampDataset(double base = 1000.0)
{
    // 201 samples make 200 steps of 0.01° over 2°. In the formula x and y are degrees from the
    // south-west corner, and since row 0 is the north edge, y is (n − 1 − r) × 0.01: the first
    // sample is 1000 + 0 + 20 = 1020.
    const int n = 201;
    auto dataset = std::make_unique<EKTerrainDataset>();
    dataset->SetBounds(EKRect2d(100.0, 32.0, 102.0, 30.0));
    dataset->SetWidth(n);
    dataset->SetHeight(n);
    auto* data = new float[size_t(n) * n];
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            data[size_t(r) * n + c] = float(base + 100.0 * (c * 0.01) + 10.0 * ((n - 1 - r) * 0.01));
    dataset->SetData(data);
    return dataset;
}

// Heights of a tile sample as stored (row i from the south, column j from the west).
short At(const EKTileSTerrain& tile, int i, int j)
{
    // Tile rows run from the south, the opposite of the dataset's rows. Both indices must be below
    // the sample size.
    return tile.GetElevationData()[size_t(i) * tile.GetSampleSize() + j];
}

// Rounds halves away from zero, so 2.5 gives 3 and −2.5 gives −3. The argument must already fit 16
// bits, as nothing is clamped here.
short HalfAway(double d)
{
    return short(std::round(d));
}

} // namespace

TEST_F(ScTerrainExportAsciiGrid, HeaderBoundsAndSamplesFromTheNorth)
{
    std::unique_ptr<EKTerrainDataset> grid = Read("a.asc", std::string(kHeader) + "1 2 3\n4 5 6\n");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetWidth(), 3);
    EXPECT_EQ(grid->GetHeight(), 2);
    // The samples lie on the corners of the bounds, so three columns span 2 × 0.5 = 1° and two
    // rows 0.5°.
    EXPECT_EQ(grid->GetBounds(), EKRect2d(100.0, 30.5, 101.0, 30.0));
    EXPECT_FLOAT_EQ(grid->GetData()[0], 1.0f);
    EXPECT_FLOAT_EQ(grid->GetData()[5], 6.0f);
    EXPECT_DOUBLE_EQ(grid->GetMaxValue(), 6.0);
    EXPECT_DOUBLE_EQ(grid->GetMinValue(), 1.0);
    // The dataset reports 0 and not the header's −9999, in line with no-data samples being stored
    // as 0.
    EXPECT_DOUBLE_EQ(grid->GetNoValue(), 0.0);
    // Row 0 is the north edge.
    EXPECT_FLOAT_EQ(grid->GetValue(100.0, 30.5), 1.0f);
    EXPECT_FLOAT_EQ(grid->GetValue(101.0, 30.0), 6.0f);

    // "#" is 0 outside the extremes; no-data is 0 and counts; keywords are not checked.
    grid = Read("b.asc", "ncolls 3\nnrows 2\nxllcorne 100\nyll 30\ncell 0.5\nnd -9999\n5 # 7\n-9999 6 8\n");
    ASSERT_NE(grid, nullptr);
    EXPECT_FLOAT_EQ(grid->GetData()[1], 0.0f);
    EXPECT_FLOAT_EQ(grid->GetData()[3], 0.0f);
    EXPECT_DOUBLE_EQ(grid->GetMaxValue(), 8.0);
    // The minimum of 0 comes from the −9999 sample; the "#" alone would not lower it, as the next
    // grid shows.
    EXPECT_DOUBLE_EQ(grid->GetMinValue(), 0.0);

    // The same grid without a no-data sample: "#" is still skipped for the extremes, so the
    // minimum is 5 and not 0.
    grid = Read("c.asc", "ncols 3\nnrows 2\nx 100\ny 30\nc 0.5\nnd -9999\n5 # 7\n9 6 8\n");
    ASSERT_NE(grid, nullptr);
    EXPECT_DOUBLE_EQ(grid->GetMinValue(), 5.0);

    // A short file reads 0 for what it lacks.
    grid = Read("short.asc", std::string(kHeader) + "1 2 3\n4\n");
    ASSERT_NE(grid, nullptr);
    EXPECT_FLOAT_EQ(grid->GetData()[3], 4.0f);
    EXPECT_FLOAT_EQ(grid->GetData()[4], 0.0f);
    EXPECT_FLOAT_EQ(grid->GetData()[5], 0.0f);
}

TEST_F(ScTerrainExportAsciiGrid, UnusableFilesGiveNothing)
{
    EXPECT_EQ(EKAscallGridPump::Read((m_dir.path() + "/none.asc").toStdString().c_str()), nullptr);
    // The samples are good, so in the cases that use them the header alone causes the refusal. The
    // huge grid claims 10^10 samples against the six present.
    const std::string body = "1 2 3\n4 5 6\n";
    const struct
    {
        const char* name;
        std::string text;
    } cases[] = {
        {"zero rows", "ncols 3\nnrows 0\nx 100\ny 30\nc 0.5\nnd -9999\n" + body},
        {"negative columns", "ncols -3\nnrows 2\nx 100\ny 30\nc 0.5\nnd -9999\n" + body},
        {"huge grid in a short file", "ncols 100000\nnrows 100000\nx 100\ny 30\nc 0.5\nnd -9999\n" + body},
        {"unparsable number", "ncols three\nnrows 2\nx 100\ny 30\nc 0.5\nnd -9999\n" + body},
        {"no cell size", "ncols 3\nnrows 2\nx 100\ny 30\nc 0\nnd -9999\n" + body},
        {"header cut short", "ncols 3\nnrows 2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<EKTerrainDataset> grid = Read("bad.asc", c.text);
        EXPECT_EQ(grid, nullptr);
    }
}

TEST(ScTerrainExportDatasetAccessor, FlatRectangleBlendsIntoTheDatasetAndClampsTo16Bits)
{
    EKDatasetTerrainAccessor accessor;
    // Without a dataset there is nothing to cut a tile from, so the answer is null.
    EXPECT_EQ(accessor.GetTerrainTileAt(10, 31.0, 30.5, 100.5, 101.0, 33, 1.0f), nullptr);
    accessor.SetDataset(RampDataset().release());
    const EKTerrainDataset& data = *accessor.GetDataset();
    // The scale multiplies heights before they are rounded to 16 bits, so every expected value
    // below carries it as well.
    const double k = 2.0;

    // F = [100.8, 101.2] × [30.8, 31.2], s = 0.2, O = [100.6, 101.4] × [30.6, 31.4].
    accessor.SetSmoothRangeFilledIn(0.2);
    accessor.SetRectFilledIn(EKRect2d(100.8, 31.2, 101.2, 30.8));
    // The flat height is the scaled dataset height at the centre of F: 2 × (1000 + 100 + 10) =
    // 2220.
    const double z0 = k * data.GetValue(101.0, 31.0);

    // Wholly inside F.
    std::unique_ptr<EKTileSTerrain> tile(accessor.GetTerrainTileAt(10, 31.1, 30.9, 100.9, 101.1, 5, float(k)));
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->GetSampleSize(), 5);
    EXPECT_FLOAT_EQ(tile->GetScale(), float(k));
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            EXPECT_EQ(At(*tile, i, j), HalfAway(z0));

    // Samples on a 0.05° lattice over [100.5, 101.5] × [30.5, 31.5]: each band and corner.
    tile.reset(accessor.GetTerrainTileAt(10, 31.5, 30.5, 100.5, 101.5, 21, float(k)));
    ASSERT_NE(tile, nullptr);
    const auto v = [&](double x, double y) { return k * data.GetValue(x, y); };
    const double s = 0.2, L = 100.8, R = 101.2, B = 30.8, T = 31.2;
    const double OL = 100.6, OR = 101.4, OB = 30.6, OT = 31.4;
    // a and b are the distances from F in x and y as fractions of s, p and q the heights on the
    // outer edges. Each direction is blended on its own, then weighted by its share of a + b,
    // which must not be 0. In the north-west case a = b = 0.5, p = 2146 and q = 2168, so the
    // result is the mean of 2183 and 2194, 2188.5 before rounding.
    const auto corner = [&](double a, double b, double p, double q) {
        const double j = a / (b + a);
        return j * (z0 + (p - z0) * a) + (1 - j) * (z0 + (q - z0) * b);
    };
    // (x, y) = (100.5 + 0.05 j, 30.5 + 0.05 i)
    struct Case
    {
        const char* name;
        int i, j;
        std::function<double(double x, double y)> d;
    };
    // Each band goes linearly from z0 at F to the dataset at O, so neither edge has a step. For
    // the left band x = 100.7 and y = 31: the outer height is 2140, and 2220 + 0.1 × (2140 − 2220)
    // / 0.2 = 2180.
    const Case cases[] = {
        {"left band", 10, 4, [&](double x, double y) { return z0 + (L - x) * (v(OL, y) - z0) / s; }},
        {"right band", 10, 16, [&](double x, double y) { return z0 + (x - R) * (v(OR, y) - z0) / s; }},
        {"bottom band", 4, 10, [&](double x, double y) { return z0 + (B - y) * (v(x, OB) - z0) / s; }},
        {"top band", 16, 10, [&](double x, double y) { return z0 + (y - T) * (v(x, OT) - z0) / s; }},
        {"north-west corner", 16, 4,
         [&](double x, double y) { return corner((L - x) / s, (y - T) / s, v(OL, y), v(x, OT)); }},
        {"south-east corner", 4, 16,
         [&](double x, double y) { return corner((x - R) / s, (B - y) / s, v(OR, y), v(x, OB)); }},
        {"outside O", 1, 1, [&](double x, double y) { return v(x, y); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double x = 100.5 + 0.05 * c.j, y = 30.5 + 0.05 * c.i;
        EXPECT_EQ(At(*tile, c.i, c.j), HalfAway(c.d(x, y)));
    }

    // With no smoothing range every sample outside F shows the dataset.
    accessor.SetSmoothRangeFilledIn(0.0);
    tile.reset(accessor.GetTerrainTileAt(10, 31.5, 30.5, 100.5, 101.5, 21, float(k)));
    ASSERT_NE(tile, nullptr);
    // This sample was in the left band before; it now shows the dataset's own 2 × 1080 = 2160
    // instead of the blended 2180.
    EXPECT_EQ(At(*tile, 10, 4), HalfAway(v(100.7, 31.0)));
    EXPECT_EQ(At(*tile, 18, 18), HalfAway(v(101.4, 31.4)));

    // Off the dataset, or a tile of one sample.
    EXPECT_EQ(accessor.GetTerrainTileAt(10, 10.0, 9.0, 100.5, 101.0, 33, 1.0f), nullptr);
    EXPECT_EQ(accessor.GetTerrainTileAt(10, 31.0, 30.5, 100.5, 101.0, 1, 1.0f), nullptr);

    // 1000 m at a scale of 100 is held at the top of 16 bits.
    tile.reset(accessor.GetTerrainTileAt(10, 31.5, 30.5, 100.5, 101.5, 3, 100.0f));
    ASSERT_NE(tile, nullptr);
    // The south-west sample is 1055 m, or 105500 after scaling, which a plain cast to short could
    // not hold. The tile's maximum is the clamped value too.
    EXPECT_EQ(At(*tile, 0, 0), 32767);
    EXPECT_DOUBLE_EQ(tile->GetMaxValue(), 32767.0);
}

TEST(ScTerrainExportDatasetAccessor, LevelEstimatesByHalving)
{
    EKDatasetTerrainAccessor accessor;
    // With no dataset the start level lies above the end level, so a loop from start to end covers
    // nothing.
    EXPECT_EQ(accessor.ComputeSkyfoldEndLevel(33), 0);
    EXPECT_EQ(accessor.ComputeSkyfoldStartLevel(33), 100);
    // No samples are set: the estimates have to come from the bounds and the size alone.
    auto* dataset = new EKTerrainDataset();
    dataset->SetBounds(EKRect2d(100.0, 31.0, 101.0, 30.0));
    dataset->SetWidth(1200);
    dataset->SetHeight(1200);
    accessor.SetDataset(dataset);
    EXPECT_EQ(accessor.ComputeSkyfoldEndLevel(33), 14);
    EXPECT_EQ(accessor.ComputeSkyfoldStartLevel(33), 4);
}
