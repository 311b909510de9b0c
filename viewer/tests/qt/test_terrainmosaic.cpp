// Downloaded terrain tiles mosaicked into GeoTIFF files, as one file or in blocks.
#include "terraintiles.h"

#include "tempappdata.h"
#include "thread/calcgeotilerange.h"
#include "thread/exportimagethread.h"
#include "thread/tilefetchcontext.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace KVR;
using namespace TerrainTiles;

namespace {

// At level 10 a tile spans u = 360 / 1024 = 0.3515625 degrees. Rows count northward and columns
// eastward, both from -180, so row 622, column 841 covers 38.67 to 39.02 north and 115.66 to
// 116.02 east.
const int kLevel = 10;
const int kRow = 622;
const int kCol = 841;

// Tiles are laid out on disk by hand and then exported from the same folder, so no server takes
// part. Each test has its own temporary folder.
class TerrainMosaicTest : public testing::Test
{
protected:
    void SetUp() override { context.m_strSavePath = Task().toUtf8().constData(); }

    QString Task() const { return appData.Path() + "/task"; }

    // Tile (row, col) at the level with one value.
    void PutTile(int level, int row, int col, double value)
    {
        // One folder per column, with files named by the row counted from the north: level 10, row
        // 622, column 841 becomes task/10/841/145.tif.
        const QString folder = QStringLiteral("%1/%2/%3").arg(Task()).arg(level).arg(col);
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(WriteTile(folder + "/" + QString::number(GeoTileStoredRow(level, row)) + ".tif", level, value));
    }

    QStringList Files() const { return QDir(Task()).entryList({"M*"}, QDir::Files, QDir::Name); }

    // Compression stays off here; the test that needs it calls the context directly. A true world
    // flag asks for the .tfw file as well as the georeferencing.
    bool Export(const EKC::EKGeometry* range, float blockMB, bool single, bool world, int level = kLevel)
    {
        return context.ExportTerrainMosaic("M", range, level, &progress, blockMB, single, false, world);
    }

    TestSupport::TempAppData appData;
    TileFetchContext context;
    std::atomic<float> progress{0.0f};
};

TEST_F(TerrainMosaicTest, ThreadWritesOneTimeNamedFileForOneTile)
{
    PutTile(kLevel, kRow, kCol, 42);
    ExportImageThread thread;
    thread.m_nLevel = kLevel;
    thread.m_fetchContext.m_strSavePath = Task().toUtf8().constData();
    thread.m_pRangeGeometry = TileBox(kLevel, kRow, kCol, 1, 1);
    thread.m_bCompress = false;
    bool finished = false;
    // The thread object belongs to the test's thread, which blocks in wait() without an event
    // loop. A queued call would not arrive before the check, so the lambda has to run directly in
    // the emitting thread.
    QObject::connect(&thread, &ExportImageThread::SignalExportFinished, &thread, [&] { finished = true; },
                     Qt::DirectConnection);
    thread.start();
    ASSERT_TRUE(thread.wait(30000));
    EXPECT_TRUE(finished);
    EXPECT_TRUE(thread.m_bSucceeded);
    EXPECT_EQ(1.0f, thread.m_fProgress.load());

    // The listing does not descend into the level folder, so the source tile 145.tif is not
    // counted.
    const QStringList tifs = QDir(Task()).entryList({"*.tif"}, QDir::Files);
    ASSERT_EQ(1, tifs.size());
    EXPECT_TRUE(QRegularExpression("^Export\\d\\d-\\d\\d-\\d\\d\\.tif$").match(tifs[0]).hasMatch()) << tifs[0].toStdString();
    const Raster mosaic = ReadRaster(Task() + "/" + tifs[0]);
    EXPECT_EQ(16, mosaic.width);
    EXPECT_EQ(16, mosaic.height);
    EXPECT_EQ(GDT_Int16, mosaic.type);
    ASSERT_EQ(256u, mosaic.values.size());
    EXPECT_EQ(42.0, mosaic.values[0]);
    EXPECT_TRUE(QFile::exists(Task() + "/" + QString(tifs[0]).replace(".tif", ".tfw")));
}

TEST_F(TerrainMosaicTest, TilesLandWithTheNorthOnTopAndGapsStayZero)
{
    // Two rows of two tiles; the north-east one is missing.
    PutTile(kLevel, kRow, kCol, 1);
    PutTile(kLevel, kRow, kCol + 1, 2);
    // The higher row number lies further north, so this tile must fill the upper left quarter of
    // the mosaic.
    PutTile(kLevel, kRow + 1, kCol, 3);
    const auto range = TileBox(kLevel, kRow, kCol, 2, 2);
    ASSERT_TRUE(Export(range.get(), 0, true, true));
    EXPECT_EQ(1.0f, progress.load());
    const Raster mosaic = ReadRaster(Task() + "/M.tif");
    ASSERT_EQ(32, mosaic.width);
    ASSERT_EQ(32, mosaic.height);
    // At takes the column first, then the row counted from the top. With 16 pixels a tile, (31,
    // 15) falls in the missing north-east tile and (16, 31) in the south-east one.
    EXPECT_EQ(3.0, mosaic.At(0, 0));
    EXPECT_EQ(0.0, mosaic.At(31, 15));
    EXPECT_EQ(1.0, mosaic.At(15, 16));
    EXPECT_EQ(2.0, mosaic.At(16, 31));

    const double u = GeoTileSize(kLevel);
    // GDAL's order: west edge, pixel width, 0, north edge, 0, negative pixel height. The north
    // edge is that of the upper row: 624 · 0.3515625 - 180 = 39.375.
    const double expected[6] = {kCol * u - 180, u / 16, 0, (kRow + 2) * u - 180, 0, -u / 16};
    ASSERT_TRUE(mosaic.hasTransform);
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(expected[i], mosaic.transform[i]) << i;
    EXPECT_TRUE(mosaic.projection.contains("WGS 84"));
    QFile world(Task() + "/M.tfw");
    ASSERT_TRUE(world.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = world.readAll().split('\n');
    // Six parts mean that no newline follows the last value; one would add an empty seventh part.
    ASSERT_EQ(6, lines.size());
    EXPECT_NEAR(expected[3], lines[5].toDouble(), 1e-12);
}

TEST_F(TerrainMosaicTest, BlocksOfTheSizeLimit)
{
    const struct
    {
        const char* name;
        float blockMB;
        int cols;
        QStringList files;
        QList<int> widths;
    } cases[] = {
        // n = floor(sqrt(S · 16 / 3)): 0.75 MB gives 2 tiles a side, 1024 MB and negative sizes 73.
        {"2n + 1 wide", 0.75f, 5, {"M.tif", "M10_0_1.tif", "M10_0_2.tif"}, {32, 32, 16}},
        {"exact multiple", 0.75f, 4, {"M.tif", "M10_0_1.tif"}, {32, 32}},
        {"1024 MB", 1024.0f, 74, {"M.tif", "M10_0_1.tif"}, {73 * 16, 16}},
        {"negative", -1.0f, 74, {"M.tif", "M10_0_1.tif"}, {73 * 16, 16}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This clears the files of the case before. It also leaves no tile on disk, so the blocks
        // are written, and the folder made again, for a range that is all gaps.
        QDir(Task()).removeRecursively();
        const auto range = TileBox(kLevel, kRow, kCol, 1, c.cols);
        ASSERT_TRUE(Export(range.get(), c.blockMB, false, false));
        EXPECT_EQ(1.0f, progress.load());
        EXPECT_EQ(c.files, QDir(Task()).entryList({"*.tif"}, QDir::Files, QDir::Name));
        for (int i = 0; i < c.files.size() && i < c.widths.size(); ++i) {
            const Raster block = ReadRaster(Task() + "/" + c.files[i]);
            // Five columns at two tiles a block give 2 + 2 + 1, hence 32, 32 and 16 pixels; 74
            // columns at 73 leave one tile over.
            EXPECT_EQ(c.widths[i], block.width) << c.files[i].toStdString();
            EXPECT_EQ(16, block.height);
            // No world file, no georeferencing.
            EXPECT_TRUE(block.projection.isEmpty());
        }
        EXPECT_TRUE(QDir(Task()).entryList({"*.tfw"}, QDir::Files).isEmpty());
    }
}

TEST_F(TerrainMosaicTest, TinyBlocksWriteNothingAndFinish)
{
    const auto range = TileBox(kLevel, kRow, kCol, 1, 1);
    // 0.1 · 16 / 3 = 0.53, whose root rounds down to 0 tiles a side. That counts as a success with
    // full progress, not as an error.
    ASSERT_TRUE(Export(range.get(), 0.1f, false, true));
    EXPECT_EQ(1.0f, progress.load());
    EXPECT_TRUE(Files().isEmpty());
}

TEST_F(TerrainMosaicTest, FloatTilesAboveLevel17AndFailuresToCreate)
{
    const int level = 18;
    const double u = GeoTileSize(level);
    // Latitude is shifted by 180 like longitude, because the grid's rows also start at -180. Here
    // that gives row 160126 and column 215831.
    const int row = int(std::floor((39.9 + 180) / u));
    const int col = int(std::floor((116.4 + 180) / u));
    PutTile(level, row, col, 12.25);
    const auto range = TileBox(level, row, col, 1, 1);
    ASSERT_TRUE(Export(range.get(), 0, true, true, level));
    const Raster mosaic = ReadRaster(Task() + "/M.tif");
    EXPECT_EQ(GDT_Float32, mosaic.type);
    ASSERT_FALSE(mosaic.values.empty());
    // 12.25 is exact in a 32-bit float, so equality holds; integer samples would drop the
    // fraction.
    EXPECT_EQ(12.25, mosaic.values[0]);

    // A folder in the file's place, or JPEG asked of terrain samples: the export fails, does not
    // finish and leaves no file of its own.
    ASSERT_TRUE(QDir().mkpath(Task() + "/N.tif"));
    for (bool compress : {false, true}) {
        SCOPED_TRACE(compress);
        // The successful export above left the progress at 1, which would hide a failed export
        // that reports nothing.
        progress = 0.0f;
        const char* name = compress ? "J" : "N";
        EXPECT_FALSE(context.ExportTerrainMosaic(name, range.get(), level, &progress, 0, true, compress, true));
        EXPECT_LT(progress.load(), 1.0f);
    }
    // N.tif is the blocking folder itself. Neither an N.tfw nor any J file may remain.
    EXPECT_EQ(QStringList({"M.tfw", "M.tif", "N.tif"}), QDir(Task()).entryList({"*.t*"}, QDir::Files | QDir::Dirs, QDir::Name));
}

} // namespace
