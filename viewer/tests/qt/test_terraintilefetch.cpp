// Terrain tiles fetched by a download worker from a loopback terrain server and written as GeoTIFF.
#include "terraintiles.h"

#include "tempappdata.h"
#include "thread/calcgeotilerange.h"
#include "thread/downloadimagethread.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace KVR;
using namespace TerrainTiles;

namespace {

// The stored row is 3 · 2^(level - 2) - 1 - row. At level 10 that is 767 - row, so row 767 at the
// north pole gives 0 and row 256 at the south pole gives 511.
TEST(GeoTileGridTest, StoredRowsCountFromTheNorthPole)
{
    const struct
    {
        int level, row, stored;
    } cases[] = {{2, 2, 0}, {2, 1, 1}, {10, 767, 0}, {10, 256, 511}, {16, 3 * (1 << 14) - 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " row " << c.row);
        EXPECT_EQ(c.stored, GeoTileStoredRow(c.level, c.row));
    }
}

TEST(GeoTileGridTest, RangesStayOnTheGlobeAndANullGeometryGivesZeros)
{
    const struct
    {
        const char* name;
        double west, south, east, north;
        int level;
        int rowMin, colMin, rowMax, colMax;
    } cases[] = {
        // u = 0.3515625 at level 10.
        {"inside", 116.0, 39.0, 117.0, 40.0, 10, 622, 841, 625, 844},
        {"beyond the date line and the poles", -200.0, -95.0, 190.0, 100.0, 10, 256, 0, 767, 1023},
        {"whole globe at level 2", -180.0, -90.0, 180.0, 90.0, 2, 1, 0, 2, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto box = Box(c.west, c.south, c.east, c.north);
        // Starting at -1 shows an output that was never written; 0 would not, as it is a valid
        // index.
        int rowMin = -1, colMin = -1, rowMax = -1, colMax = -1;
        CalcGeoTileRange(box.get(), c.level, rowMin, colMin, rowMax, colMax);
        EXPECT_EQ(c.rowMin, rowMin);
        EXPECT_EQ(c.colMin, colMin);
        EXPECT_EQ(c.rowMax, rowMax);
        EXPECT_EQ(c.colMax, colMax);
    }
    int rowMin = -1, colMin = -1, rowMax = -1, colMax = -1;
    CalcGeoTileRange(nullptr, 10, rowMin, colMin, rowMax, colMax);
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), (std::vector<int>{rowMin, colMin, rowMax, colMax}));
}

// A real worker thread downloads from an HTTP server inside the test process and writes to a
// temporary task folder. A test sets up the routes, runs Fetch, then compares the counts, the
// requests and the files.
class TerrainWorkerTest : public testing::Test
{
protected:
    // The limits go in through the constructor because the server is a member and already exists
    // when SetUp runs.
    TerrainWorkerTest()
        : server(Limits())
    {
    }

    static TestSupport::LoopbackHttpServer::Limits Limits()
    {
        TestSupport::LoopbackHttpServer::Limits limits;
        limits.maxRequests = 100000;
        return limits;
    }

    void SetUp() override { SetTerrainBases(server.BaseUrl(), QString(), QString()); }
    // The bases are settings shared by the whole process, so they are read anew to keep this
    // server's address out of later tests.
    void TearDown() override { KVROnlineSettings::Reload(); }

    // Copied out of the worker, which ends with Fetch. A failed tile is counted in done as well as
    // in failed.
    struct Run
    {
        int done = 0;
        int failed = 0;
        QStringList messages;
    };

    // One worker over the keys of the tiles (row, col) at the level, to the end.
    Run Fetch(int level, const QList<QPair<int, int>>& tiles)
    {
        DownLoadImageThread worker;
        worker.m_nLevel = level;
        // The base is read at the time of the call, so a test has to set its bases before Fetch.
        worker.m_strGeServerUrl = KVROnlineSettings::GoogleEarthServerBaseUrl();
        worker.m_strSavePath = Task();
        // The worker and its fetch context each hold a save path, and both must name the same
        // folder.
        worker.m_fetchContext.m_strSavePath = Task().toUtf8().constData();
        for (const auto& tile : tiles)
            worker.m_lstTileKeys << GeoTileKey(tile.first, tile.second);
        Run run;
        QMutex mutex;
        // The lambda runs in the thread that emits, since this one is blocked in wait() and would
        // not deliver queued calls. The mutex guards the list against emissions from several
        // threads.
        QObject::connect(&worker, &DownLoadImageThread::SignalDownLoadErrorInfo, &worker,
                         [&](const QString& message) {
                             QMutexLocker lock(&mutex);
                             run.messages << message;
                         },
                         Qt::DirectConnection);
        worker.start();
        EXPECT_TRUE(worker.wait(60000));
        // The counters are read after the wait, when the worker no longer changes them.
        run.done = worker.m_nDoneCount;
        run.failed = worker.m_nFailedCount;
        return run;
    }

    QString Task() const { return appData.Path() + "/task"; }
    QString TilePath(int level, int row, int col, const char* ext = ".tif") const
    {
        // The column is the folder and the row counted from the north is the file: 767 - 622 =
        // 145, so row 622, column 841 at level 10 is 10/841/145.tif.
        return QStringLiteral("%1/%2/%3/%4%5").arg(Task()).arg(level).arg(col).arg(GeoTileStoredRow(level, row)).arg(ext);
    }

    TestSupport::TempAppData appData;
    TestSupport::LoopbackHttpServer server;
};

// Beijing's tile at level 10.
const int kRow = 622;
const int kCol = 841;

TEST_F(TerrainWorkerTest, ServedMeshBecomesAGeoreferencedTileWithAWorldFile)
{
    // The half metre is dropped in the integer samples, which leaves 100. It also keeps a small
    // loss in the conversion to radii from pulling the result down to 99.
    ServeTerrain(server, EveryTilePacket(TestSupport::FlatPacketMesh(HeightInRadii(100.5))));
    const Run run = Fetch(10, {{kRow, kCol}});
    EXPECT_EQ(1, run.done);
    EXPECT_EQ(0, run.failed);
    ASSERT_EQ(1, server.RequestCount());
    // The request names the ancestor two levels up: 622 / 4 = 155 and 841 / 4 = 210, both rounded
    // down.
    EXPECT_EQ(QByteArray("/terrain/8/155/210"), server.Requests()[0].path);

    const Raster tile = ReadRaster(TilePath(10, kRow, kCol));
    ASSERT_TRUE(tile.opened);
    EXPECT_EQ(16, tile.width);
    EXPECT_EQ(16, tile.height);
    EXPECT_EQ(1, tile.bands);
    EXPECT_EQ(GDT_Int16, tile.type);
    ASSERT_EQ(256u, tile.values.size());
    for (double v : tile.values)
        ASSERT_EQ(100.0, v);
    const double u = 360.0 / 1024;
    const double p = u / 16;
    // West edge, pixel width, 0, north edge, 0, negative pixel height. The north edge belongs to
    // the next row: 623 · 0.3515625 - 180 = 39.0234375.
    const double expected[6] = {kCol * u - 180, p, 0, (kRow + 1) * u - 180, 0, -p};
    ASSERT_TRUE(tile.hasTransform);
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(expected[i], tile.transform[i]) << i;
    EXPECT_TRUE(tile.projection.contains("WGS 84"));

    QFile world(TilePath(10, kRow, kCol, ".tfw"));
    ASSERT_TRUE(world.open(QIODevice::ReadOnly));
    const QByteArray text = world.readAll();
    EXPECT_FALSE(text.endsWith('\n'));
    const QList<QByteArray> lines = text.split('\n');
    ASSERT_EQ(6, lines.size());
    // The world file has its own order: pixel width, two zeros, negative pixel height, then the
    // west and north edges.
    const double values[6] = {p, 0, 0, -p, kCol * u - 180, (kRow + 1) * u - 180};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(lines[i].constData());
        // Each number has exactly 14 decimals, and the tolerance below allows for the rounding
        // this brings.
        EXPECT_TRUE(QRegularExpression("^-?\\d+\\.\\d{14}$").match(QString::fromLatin1(lines[i])).hasMatch());
        EXPECT_NEAR(values[i], lines[i].toDouble(), 1e-13);
    }
    // Nothing but the tile and its world file is left in the tile's folder.
    EXPECT_EQ(QStringList({"145.tfw", "145.tif"}), QDir(Task() + "/10/841").entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot));
}

TEST_F(TerrainWorkerTest, TriangleCoversTheSouthWestHalfOfTheTile)
{
    TestSupport::PacketMesh half;
    const float z = HeightInRadii(100.5);
    // The right angle is at the south-west corner, and the long side runs from the north-west to
    // the south-east corner.
    half.vertices = {{0, 0, z}, {128, 0, z}, {0, 128, z}};
    half.indices = {0, 1, 2};
    ServeTerrain(server, EveryTilePacket(half));
    ASSERT_EQ(0, Fetch(10, {{kRow, kCol}}).failed);

    const Raster tile = ReadRaster(TilePath(10, kRow, kCol));
    ASSERT_EQ(256u, tile.values.size());
    for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 16; ++col) {
            SCOPED_TRACE(testing::Message() << "row " << row << " col " << col);
            // Rows count from the north, so a pixel lies inside when its column is smaller than
            // its row. Pixels within one step of the diagonal are not checked, because there the
            // outcome depends on how the edge is rasterized.
            if (col <= row - 2)
                EXPECT_EQ(100.0, tile.At(col, row));
            else if (col >= row + 2)
                EXPECT_EQ(0.0, tile.At(col, row));
        }
}

// The two levels lie on either side of the switch: 17 still cuts 100.5 to a whole 100, 18 keeps
// the fraction.
TEST_F(TerrainWorkerTest, LevelsAbove17AreWrittenAsFloats)
{
    ServeTerrain(server, EveryTilePacket(TestSupport::FlatPacketMesh(HeightInRadii(100.5))));
    const struct
    {
        int level;
        GDALDataType type;
        double value;
    } cases[] = {{17, GDT_Int16, 100.0}, {18, GDT_Float32, 100.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        const double u = GeoTileSize(c.level);
        // The same place is looked up anew at each level, for example row 80063, column 107915 at
        // level 17.
        const int row = int(std::floor((39.9 + 180) / u));
        const int col = int(std::floor((116.4 + 180) / u));
        ASSERT_EQ(0, Fetch(c.level, {{row, col}}).failed);
        const Raster tile = ReadRaster(TilePath(c.level, row, col));
        EXPECT_EQ(c.type, tile.type);
        ASSERT_EQ(256u, tile.values.size());
        EXPECT_NEAR(c.value, tile.values[0], 1e-3);
    }
}

TEST_F(TerrainWorkerTest, TilesOnDiskAreKeptOnlyWhenComplete)
{
    ServeTerrain(server, EveryTilePacket(TestSupport::FlatPacketMesh(HeightInRadii(100.5))));
    ASSERT_EQ(0, Fetch(10, {{kRow, kCol}}).failed);
    ASSERT_EQ(1, server.RequestCount());

    // A complete tile costs no request.
    server.ClearRequests();
    // A tile already on disk still counts as done, although nothing is downloaded.
    Run run = Fetch(10, {{kRow, kCol}});
    EXPECT_EQ(1, run.done);
    EXPECT_EQ(0, run.failed);
    EXPECT_EQ(0, server.RequestCount());

    // One cut short is fetched again and replaced.
    QFile file(TilePath(10, kRow, kCol));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The first 100 bytes are kept, so the file still starts like a real tile. A check of its
    // existence or its opening bytes would wrongly accept it.
    const QByteArray head = file.read(100);
    file.resize(0);
    file.write(head);
    file.close();
    run = Fetch(10, {{kRow, kCol}});
    EXPECT_EQ(0, run.failed);
    EXPECT_EQ(1, server.RequestCount());
    const Raster tile = ReadRaster(TilePath(10, kRow, kCol));
    ASSERT_EQ(256u, tile.values.size());
    // The last sample shows that the replacement reaches the end of the raster.
    EXPECT_EQ(100.0, tile.values[255]);
}

TEST_F(TerrainWorkerTest, WorldFileThatCannotBeWrittenLeavesNothingAndFails)
{
    ServeTerrain(server, EveryTilePacket(TestSupport::FlatPacketMesh(HeightInRadii(100.5))));
    // A folder in the place of the world file makes writing it fail, while the tile itself could
    // still be written.
    ASSERT_TRUE(QDir().mkpath(TilePath(10, kRow, kCol, ".tfw")));
    const Run run = Fetch(10, {{kRow, kCol}});
    EXPECT_EQ(1, run.done);
    EXPECT_EQ(1, run.failed);
    // The folder is the sole entry left, so the tile was not kept without its world file.
    EXPECT_EQ(QStringList{"145.tfw"}, QDir(Task() + "/10/841").entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot));
}

// A server error is tried again, first on one base and then on the others. The least times match
// 200 ms for every request after the first: 9 · 200 = 1800 for ten requests and 3 · 200 = 600 for
// four.
TEST_F(TerrainWorkerTest, RequestBudgetOverTheThreeBases)
{
    TestSupport::HttpResponse failure;
    failure.status = 500;
    for (const char* prefix : {"/a/", "/b/", "/c/"})
        server.AddRoute("GET", prefix, failure);
    const QString base = server.BaseUrl();
    const struct
    {
        const char* name;
        QString base2, base3;
        int requests;
        int minMs;
    } cases[] = {
        {"three bases", base + "/b", base + "/c", 10, 1800},
        {"second and third unset", QString(), QString(), 4, 600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first base ends in a slash and the others do not, so both spellings are used.
        SetTerrainBases(base + "/a/", c.base2, c.base3);
        server.ClearRequests();
        QElapsedTimer clock;
        clock.start();
        const Run run = Fetch(10, {{kRow, kCol}});
        // Just a lower bound, since a busy machine may take longer.
        EXPECT_GE(clock.elapsed(), c.minMs);
        EXPECT_EQ(c.requests, server.RequestCount());
        EXPECT_EQ(1, run.failed);
        // One message for the tile, however many requests were made. It names the column and the
        // stored row.
        EXPECT_EQ(QStringList{QStringLiteral("行列号841_145的瓦片下载失败！")}, run.messages);
        EXPECT_FALSE(QFile::exists(TilePath(10, kRow, kCol)));
    }
}

// A 404 is an answer, not a failure: the tile is reported as having no data and failed stays 0.
// Damaged packets fail after one request without another try. With no base set the tile fails
// without a request or a message.
TEST_F(TerrainWorkerTest, NoDataDamagedPacketsAndUnsetBases)
{
    const QString noData = QStringLiteral("行列号841_145的瓦片服务器无数据，请检查你下载的级别！");
    const struct
    {
        const char* name;
        bool serve;
        QByteArray packet;
        bool base;
        int requests;
        int failed;
        QStringList messages;
    } cases[] = {
        {"404", false, QByteArray(), true, 1, 0, {noData}},
        {"cut short", true, TestSupport::MakeTerrainPacket({TestSupport::FlatPacketMesh(0.0f)}).left(60), true, 1, 1,
         {QStringLiteral("行列号841_145的瓦片下载失败！")}},
        {"shorter than a record", true, QByteArray(47, '\0'), true, 1, 1, {QStringLiteral("行列号841_145的瓦片下载失败！")}},
        {"no base", true, QByteArray(), false, 0, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A server for each case starts without routes and with a count of zero. In the 404 case
        // it is left without a route.
        TestSupport::LoopbackHttpServer own;
        if (c.serve)
            ServeTerrain(own, c.packet);
        SetTerrainBases(c.base ? own.BaseUrl() : QString(), QString(), QString());
        const Run run = Fetch(10, {{kRow, kCol}});
        EXPECT_EQ(1, run.done);
        EXPECT_EQ(c.failed, run.failed);
        EXPECT_EQ(c.requests, own.RequestCount());
        EXPECT_EQ(c.messages, run.messages);
        EXPECT_FALSE(QFile::exists(TilePath(10, kRow, kCol)));
    }
}

TEST_F(TerrainWorkerTest, StopAndEmptyListsEndAtOnceAndABagServesItsTiles)
{
    ServeTerrain(server, EveryTilePacket(TestSupport::FlatPacketMesh(HeightInRadii(100.5))));
    EXPECT_EQ(0, Fetch(10, {}).done);

    DownLoadImageThread stopped;
    stopped.m_strGeServerUrl = server.BaseUrl();
    stopped.m_lstTileKeys << GeoTileKey(kRow, kCol);
    // Set before the start, which Fetch offers no way to do, so this worker is built by hand. It
    // must end without touching its one key.
    stopped.m_bStop = true;
    stopped.start();
    ASSERT_TRUE(stopped.wait(10000));
    EXPECT_EQ(0, stopped.m_nDoneCount);
    EXPECT_EQ(0, server.RequestCount());

    // The four tiles of one level-9 quadrant lie in one bag: one request.
    const Run run = Fetch(10, {{620, 840}, {620, 841}, {621, 840}, {621, 841}});
    EXPECT_EQ(4, run.done);
    EXPECT_EQ(1, server.RequestCount());
}

} // namespace
