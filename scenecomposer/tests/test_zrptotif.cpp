// A terrain pyramid's finest level exported as a GeoTIFF through the two accessor plug-ins, read
// back with GDAL.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <gdal_priv.h>
#include <memory>
#include <string>
#include <vector>

#include "ekfile.h"
#include "ekgdalenv.h"
#include "ekpluginmanager.h"
#include "ekzrptotif.h"
#include "zrpfixtures.h"

using namespace EKC;

namespace {

// Row 640 begins at 640 × 0.3515625 − 180 = 45° north. The tile width is an exact binary fraction,
// so the edges computed from it carry no rounding error.
const int kLevel = 10;
const double kTile = 360.0 / 1024.0;
// Tiles (rows 640 and 641, columns 842 to 844) lie in two bags: (160, 210) and (160, 211).
const int kRow0 = 640;
// A bag is 4 by 4 tiles, so columns 842 and 843 fall in bag column 210 and 844 in 211. The export
// therefore has to join tiles across a bag border.
const int kCol0 = 842;
const float kBagScale = 10.0f;

// Rises three metres a sample northwards and one eastwards, counted from the first tile.
double Ramp(int, int tileRow, int tileCol, int sampleRow, int sampleCol)
{
    // Tiles count as 33 samples each way with no shared edge. Tile (641, 843) at sample (2, 5)
    // gives 3 × (33 + 2) + (33 + 5) = 143, so a swapped, flipped or shifted tile changes the
    // value.
    return 3.0 * ((tileRow - kRow0) * 33 + sampleRow) + ((tileCol - kCol0) * 33 + sampleCol);
}

// Takes tile coordinates, fractions allowed, at level 10 only. Rows grow northwards while the
// rectangle wants north before south, so endRow supplies its second argument and firstRow its
// last.
EKRect2d TileBounds(double firstRow, double firstCol, double endRow, double endCol)
{
    return EKRect2d(firstCol * kTile - 180.0, endRow * kTile - 180.0, endCol * kTile - 180.0,
                    firstRow * kTile - 180.0);
}

struct Grid
{
    int width = 0;
    int height = 0;
    GDALDataType type = GDT_Unknown;
    double transform[6] = {};
    std::vector<float> samples;
};

bool ReadGrid(const std::string& path, Grid& grid)
{
    std::unique_ptr<GDALDataset> dataset(GDALDataset::Open(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY));
    if (!dataset || dataset->GetRasterCount() != 1)
        return false;
    grid.width = dataset->GetRasterXSize();
    grid.height = dataset->GetRasterYSize();
    GDALRasterBand* band = dataset->GetRasterBand(1);
    grid.type = band->GetRasterDataType();
    dataset->GetGeoTransform(grid.transform);
    grid.samples.resize(size_t(grid.width) * grid.height);
    // GDAL converts to float while reading, so the tests compare samples in one type. The type
    // stored in the file is kept separately in grid.type.
    return band->RasterIO(GF_Read, 0, 0, grid.width, grid.height, grid.samples.data(), grid.width, grid.height,
                          GDT_Float32, 0, 0) == CE_None;
}

class ScTerrainExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EKGdalEnv::Init();
        m_gPluginManager.SetPluginDir(EKFile::GetAppPath() + "plugins/");
        ASSERT_TRUE(m_dir.isValid());
    }
    // The plug-in manager is shared by the whole process, so the folder is reset for tests that
    // run afterwards.
    void TearDown() override { m_gPluginManager.SetPluginDir(""); }

    std::string Path(const char* name) const { return m_dir.filePath(name).toStdString(); }

    // A terrain pyramid of one level over the bounds; skip names a bag left out.
    std::string WritePyramid(int level, const EKRect2d& bounds, int skipBagCol = -1)
    {
        // Both level arguments are the same, so the pyramid has one level and that is also the
        // finest one the exporter can pick.
        PyramidTest::ZrpWriter writer(EKTFT_ZBZ, 4, 4, bounds, level, level);
        writer.Header().SetGeoReferenceType(EKGRT_LATLON);
        const std::string path = Path("terrain.zrp");
        EXPECT_TRUE(writer.Write(path, [&](int l, int bagRow, int bagCol) {
            // The default of −1 matches no bag column, so nothing is skipped unless a test asks
            // for it. An empty result leaves the bag without data while the header bounds stay the
            // same.
            if (bagCol == skipBagCol)
                return PyramidTest::Bytes();
            return PyramidTest::TerrainBag(l, bagRow, bagCol, 4, 4, kBagScale, Ramp);
        }));
        return path;
    }

    bool Export(const std::string& source, const std::string& target)
    {
        EKZRPToTif exporter;
        exporter.SetSrcPath(source.c_str());
        exporter.SetSavePath(target.c_str());
        return exporter.Build();
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(ScTerrainExport, TilesLandSideBySideNorthUpWithTheRampIntact)
{
    // Bounds off the tile edges: three columns and two rows of tiles.
    const std::string pyramid = WritePyramid(kLevel, TileBounds(kRow0 + 0.2, kCol0 + 0.3, kRow0 + 1.7, kCol0 + 2.6));
    // The folder "out" does not exist yet, so a successful export also shows that it gets created.
    const std::string target = Path("out/terrain.tif");
    ASSERT_TRUE(Export(pyramid, target));

    Grid grid;
    ASSERT_TRUE(ReadGrid(target, grid));
    EXPECT_EQ(grid.width, 99);
    EXPECT_EQ(grid.height, 66);
    EXPECT_EQ(grid.type, GDT_Int16);
    // The origin is the edge of the first tile, not the requested west bound 0.3 of a tile further
    // in. The raster covers whole tiles: 3 × 33 = 99 by 2 × 33 = 66 samples.
    EXPECT_DOUBLE_EQ(grid.transform[0], kCol0 * kTile - 180.0);
    EXPECT_DOUBLE_EQ(grid.transform[1], 360.0 / (1024 * 33));
    EXPECT_DOUBLE_EQ(grid.transform[2], 0.0);
    // The raster starts at its north edge, which is the upper edge of row 641, hence kRow0 + 2.
    // The negative line step below leads southwards from there.
    EXPECT_DOUBLE_EQ(grid.transform[3], (kRow0 + 2) * kTile - 180.0);
    EXPECT_DOUBLE_EQ(grid.transform[4], 0.0);
    EXPECT_DOUBLE_EQ(grid.transform[5], -360.0 / (1024 * 33));

    // Line y of the file is sample row 65 - y counted from the south edge.
    double worst = 0.0;
    for (int y = 0; y < grid.height; ++y)
        for (int x = 0; x < grid.width; ++x) {
            const int fromSouth = grid.height - 1 - y;
            const double expected = Ramp(kLevel, kRow0 + fromSouth / 33, kCol0 + x / 33, fromSouth % 33, x % 33);
            worst = std::max(worst, std::fabs(grid.samples[size_t(y) * grid.width + x] - expected));
        }
    // The file stores whole numbers at this level, so a decoded height slightly under its true
    // value can end up a full unit lower.
    EXPECT_LE(worst, 1.0);
    // The southern tile row fills the last 33 lines.
    EXPECT_FLOAT_EQ(grid.samples[size_t(65) * grid.width], 0.0f);
    EXPECT_FLOAT_EQ(grid.samples[size_t(33) * grid.width], 3.0f * 32);
}

TEST_F(ScTerrainExport, AMissingTileLeavesItsBlockAtZero)
{
    // The bag of column 844 is not in the file.
    const std::string pyramid =
        WritePyramid(kLevel, TileBounds(kRow0 + 0.2, kCol0 + 0.3, kRow0 + 1.7, kCol0 + 2.6), 211);
    const std::string target = Path("partial.tif");
    ASSERT_TRUE(Export(pyramid, target));
    Grid grid;
    ASSERT_TRUE(ReadGrid(target, grid));
    ASSERT_EQ(grid.width, 99);
    for (int y = 0; y < grid.height; ++y) {
        // Samples 66 and 98 are the first and last of the third tile column. The width stays 99,
        // so the missing bag leaves a gap instead of narrowing the raster.
        EXPECT_EQ(grid.samples[size_t(y) * grid.width + 66], 0.0f);
        EXPECT_EQ(grid.samples[size_t(y) * grid.width + 98], 0.0f);
    }
    // Sample 65 is the last one of the second tile column. At 35 samples from the south it should
    // be near 3 × 35 + 65 = 170, so the gap has not spread into its neighbour.
    EXPECT_NE(grid.samples[size_t(30) * grid.width + 65], 0.0f);
}

TEST_F(ScTerrainExport, SampleTypeFollowsTheLevelAndOneTileIsOneTile)
{
    struct Case
    {
        int level;
        GDALDataType type;
    };
    // The sample type changes between these two levels, so they test both sides of the switch.
    for (const Case& c : {Case{17, GDT_Int16}, Case{18, GDT_Float32}}) {
        SCOPED_TRACE(c.level);
        const double s = 360.0 / std::ldexp(1.0, c.level);
        const int row = int(std::floor((39.9 + 180.0) / s));
        const int col = int(std::floor((116.3 + 180.0) / s));
        // The bounds take the middle half of one tile, a quarter away from each edge, so rounding
        // cannot pull in a neighbour. TileBounds cannot be used because its tile width belongs to
        // level 10.
        const EKRect2d bounds((col + 0.25) * s - 180.0, (row + 0.75) * s - 180.0, (col + 0.75) * s - 180.0,
                              (row + 0.25) * s - 180.0);
        const std::string target = Path(c.level == 17 ? "l17.tif" : "l18.tif");
        ASSERT_TRUE(Export(WritePyramid(c.level, bounds), target));
        Grid grid;
        ASSERT_TRUE(ReadGrid(target, grid));
        EXPECT_EQ(grid.width, 33);
        EXPECT_EQ(grid.height, 33);
        EXPECT_EQ(grid.type, c.type);
    }

    // Bounds exactly on tile edges add no empty row or column.
    const std::string target = Path("edges.tif");
    // The north and east bounds are the starting edges of row 642 and column 845. Counting those
    // as covered would give 132 by 99 samples.
    ASSERT_TRUE(Export(WritePyramid(kLevel, TileBounds(kRow0, kCol0, kRow0 + 2, kCol0 + 3)), target));
    Grid grid;
    ASSERT_TRUE(ReadGrid(target, grid));
    EXPECT_EQ(grid.width, 99);
    EXPECT_EQ(grid.height, 66);
}

TEST_F(ScTerrainExport, FailuresAreReportedAndLeaveTheSavePathAlone)
{
    const std::string pyramid = WritePyramid(kLevel, TileBounds(kRow0 + 0.2, kCol0 + 0.3, kRow0 + 1.7, kCol0 + 2.6));
    const std::string kept = Path("kept.tif");
    const std::string before = "an older file that must stay as it is";
    ASSERT_TRUE(PyramidTest::WriteBytes(kept, PyramidTest::Bytes(before.begin(), before.end())));
    // Reads the file anew at each call, so it can be asked after every attempt; an unreadable file
    // counts as changed.
    const auto unchanged = [&] {
        std::string bytes;
        return EKFile::ReadAll(kept.c_str(), bytes) && bytes == before;
    };

    EXPECT_FALSE(Export(Path("missing.zrp"), Path("new.tif")));
    EXPECT_FALSE(EKFile::IsExist(Path("new.tif").c_str()));
    EXPECT_FALSE(Export(Path("missing.zrp"), kept));
    EXPECT_TRUE(unchanged());

    // A plug-in folder without the two plug-ins.
    m_gPluginManager.SetPluginDir((m_dir.path() + "/").toStdString().c_str());
    EXPECT_FALSE(Export(pyramid, kept));
    EXPECT_FALSE(Export(pyramid, Path("new.tif")));
    EXPECT_TRUE(unchanged());
    EXPECT_FALSE(EKFile::IsExist(Path("new.tif").c_str()));

    // The same export with the plug-ins replaces the older file.
    m_gPluginManager.SetPluginDir(EKFile::GetAppPath() + "plugins/");
    EXPECT_TRUE(Export(pyramid, kept));
    // The same source and target now succeed, which shows that the earlier refusals came from the
    // plug-in folder and that an existing file is no obstacle.
    EXPECT_FALSE(unchanged());
}
