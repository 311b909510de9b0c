// The tile thread of the managed download against the loopback server: fetching, compositing,
// conversion, cutting, failures, pausing and stopping.
#include "tiledownloadfixture.h"

#include "model/kvrdownloadtilemodel.h"
#include "thread/kvrdownloadtilethread.h"

#include <QElapsedTimer>
#include <QThread>

#include <memory>

using namespace KVR;
using namespace TileDownloadTest;
using TestSupport::HttpResponse;

namespace {

// Left half alpha 0, right half opaque.
QImage HalfTransparent(const QColor& colour)
{
    QImage image(256, 256, QImage::Format_ARGB32);
    // The alpha channel matters here: when composited, the left half must let the base layer show
    // through and the right half must hide it.
    image.fill(Qt::transparent);
    for (int y = 0; y < 256; ++y)
        for (int x = 128; x < 256; ++x)
            image.setPixelColor(x, y, colour);
    return image;
}

// Takes the tile in z, x, y order and stores it as level, column and row. Fields not set here keep
// their defaults, so a test that wants a cut tile sets bStrictTailor itself.
KVRTileDownloadResult Tile(int z, int x, int y, bool needed = true)
{
    KVRTileDownloadResult tile;
    tile.nLevel = z;
    tile.nCol = x;
    tile.nRow = y;
    tile.bNeedDownload = needed;
    return tile;
}

// The tolerance is per channel and absorbs the loss of JPEG encoding. Alpha isn't compared, so
// tests that care about it check it separately.
bool Near(const QColor& a, const QColor& b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Runs tile threads against the loopback server and gathers what they emit. Run covers the simple
// case of one thread taken to its end. MakeThread alone serves tests that start, pause or stop
// threads themselves, which then follow progress through ResultCount.
class DownloadTileThreadTest : public TileDownloadTest::TileDownloadTest
{
protected:
    // A thread over the task's layers and the tiles, its results collected as they are emitted.
    KVRDownloadTileThread* MakeThread(const DownloadParameter& task, const QList<KVRTileDownloadResult>& tiles)
    {
        // The fixture owns each thread it makes. A test that hands a thread to other code for
        // deletion must release it from the list first.
        threads.push_back(std::make_unique<KVRDownloadTileThread>());
        KVRDownloadTileThread* thread = threads.back().get();
        thread->SetDownloadParameter(task);
        for (const KVRTileDownloadResult& tile : tiles)
            thread->AppendTile(tile);
        // The direct connection runs the lambda on the emitting tile thread. A queued one would
        // need an event loop on the test's thread, which is blocked in wait() and would never
        // deliver. Several threads may append at once, hence the lock.
        QObject::connect(thread, &KVRDownloadTileThread::SignalDownloadResult, thread,
                         [this](TileDownloadResult result) {
                             QMutexLocker lock(&resultMutex);
                             results.append(result);
                         },
                         Qt::DirectConnection);
        return thread;
    }

    QList<KVRTileDownloadResult> Run(const DownloadParameter& task, const QList<KVRTileDownloadResult>& tiles)
    {
        {
            // The lock has its own scope because the thread's results need the same mutex: holding
            // it across wait() would hang both sides.
            QMutexLocker lock(&resultMutex);
            results.clear();
        }
        KVRDownloadTileThread* thread = MakeThread(task, tiles);
        thread->start();
        // Results are appended during the emit itself, so after the wait the list is complete.
        thread->wait();
        QMutexLocker lock(&resultMutex);
        return results;
    }

    int ResultCount()
    {
        QMutexLocker lock(&resultMutex);
        return results.size();
    }

    // An empty path leaves that layer out of the task, so a test can run the overlay or the base
    // alone.
    DownloadParameter Task(bool over, bool base, int option)
    {
        DownloadParameter task;
        task.OverZrcPath = over ? LayerZrc("over") : QString();
        task.BaseZrcPath = base ? LayerZrc("base") : QString();
        task.DownloadCompressionOption = option;
        return task;
    }

    QMutex resultMutex;
    QList<KVRTileDownloadResult> results;
    // Declared last and so destroyed first, while the mutex and the list that the threads'
    // connections use still exist.
    std::vector<std::unique_ptr<KVRDownloadTileThread>> threads;
};

} // namespace

TEST_F(DownloadTileThreadTest, ReportsEveryEntryInOrderAndSkipsTilesNotNeeded)
{
    SetAnswer("over", [](const TileKey&) { return Picture(Encode(HalfTransparent(Qt::red), "PNG")); });
    SetAnswer("base", [](const TileKey&) { return Picture(TileBytes(Qt::green, "JPEG")); });
    // The second tile is marked as not needed. It must still be reported in its place, as a
    // success without bytes, and neither layer may be asked for it.
    const QList<KVRTileDownloadResult> tiles = {Tile(2, 0, 0), Tile(2, 1, 0, false), Tile(2, 2, 0), Tile(2, 3, 0)};
    const QList<KVRTileDownloadResult> out = Run(Task(true, true, 60), tiles);
    ASSERT_EQ(4, out.size());
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(i, out[i].nIndex);
        EXPECT_EQ(tiles[i].nCol, out[i].nCol);
        EXPECT_TRUE(out[i].bSuccess);
        EXPECT_EQ(i != 1, !out[i].tileData.isEmpty());
    }
    for (const char* layer : {"over", "base"}) {
        const QList<TileKey> requested = Requested(layer);
        EXPECT_EQ(3, requested.size()) << layer;
        EXPECT_FALSE(requested.contains(TileKey{2, 1, 0})) << layer;
    }

    // A start index at the list's end ends the thread at once, without a signal.
    results.clear();
    KVRDownloadTileThread* thread = MakeThread(Task(true, true, 60), tiles);
    // Index 4 is one past the last of the four tiles.
    thread->SetStartIndex(4);
    thread->start();
    thread->wait();
    EXPECT_EQ(0, ResultCount());
}

TEST_F(DownloadTileThreadTest, CompositesTheOverlayAndEncodesByTheOption)
{
    const QColor overColour(200, 30, 40), baseColour(20, 160, 90);
    SetAnswer("over", [&](const TileKey&) { return Picture(Encode(HalfTransparent(overColour), "PNG")); });
    SetAnswer("base", [&](const TileKey&) { return Picture(TileBytes(baseColour, "JPEG")); });
    // The overlay is clear on the left and opaque on the right, so the left half shows the base
    // and the right half the overlay. Without a base, the clear half turns black in a JPEG. For
    // option 32 the expected alpha is 254 on uncut tiles, where option 24 gives 255.
    struct Case
    {
        const char* name;
        bool over, base;
        int option;
        const char* format; // of the tile bytes
        QColor left, right;
        int alpha; // of the tile's pixels
    } cases[] = {
        {"both, JPEG 90", true, true, 90, "jpg", baseColour, overColour, 255},
        {"both, PNG 32", true, true, 32, "png", baseColour, overColour, 254},
        {"both, PNG 24", true, true, 24, "png", baseColour, overColour, 255},
        {"overlay only, JPEG 90", true, false, 90, "jpg", QColor(0, 0, 0), overColour, 255},
        {"base only, PNG 32", false, true, 32, "png", baseColour, baseColour, 254},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<KVRTileDownloadResult> out = Run(Task(c.over, c.base, c.option), {Tile(3, 1, 2)});
        ASSERT_EQ(1, out.size());
        ASSERT_TRUE(out[0].bSuccess);
        const QByteArray& bytes = out[0].tileData;
        // The first bytes are checked because QImage recognises the format by itself and would
        // load a tile of the wrong kind just as well.
        if (QByteArray(c.format) == "jpg")
            EXPECT_TRUE(bytes.startsWith("\xFF\xD8"));
        else
            EXPECT_TRUE(bytes.startsWith("\x89PNG"));
        const QImage image = QImage::fromData(bytes);
        ASSERT_EQ(QSize(256, 256), image.size());
        // Columns 60 and 200 lie well to either side of the overlay's boundary at 128, away from
        // JPEG blur around the edge.
        EXPECT_TRUE(Near(image.pixelColor(60, 100), c.left)) << image.pixelColor(60, 100).name().toStdString();
        EXPECT_TRUE(Near(image.pixelColor(200, 100), c.right)) << image.pixelColor(200, 100).name().toStdString();
        EXPECT_EQ(c.alpha, image.pixelColor(200, 100).alpha());
    }
}

TEST_F(DownloadTileThreadTest, FailedLayersAreTriedThreeTimesUnlessErrorsAreIgnored)
{
    SetAnswer("base", [](const TileKey&) { return NotFound(); });
    for (const bool ignore : {false, true}) {
        SCOPED_TRACE(ignore ? "IgnoreErrorTitle" : "three attempts");
        // Each pass counts its requests from zero.
        server.ClearRequests();
        DownloadParameter task = Task(false, true, 60);
        task.IgnoreErrorTitle = ignore;
        QElapsedTimer timer;
        timer.start();
        const QList<KVRTileDownloadResult> out = Run(task, {Tile(4, 3, 5)});
        ASSERT_EQ(1, out.size());
        EXPECT_FALSE(out[0].bSuccess);
        EXPECT_TRUE(out[0].tileData.isEmpty());
        // A failing layer is asked for three times, or just once when errors are ignored. The tile
        // is reported as failed either way.
        EXPECT_EQ(ignore ? 1 : 3, Requested("base").size());
        if (!ignore) {
            // The loopback server answers at once, so this time can only come from the waits
            // between the three attempts.
            EXPECT_GE(timer.elapsed(), 600);
        }
    }
}

TEST_F(DownloadTileThreadTest, TilesThatAreNotWholeTilesFail)
{
    // A good picture of the wrong size, a body that is no picture and the first 60 bytes of a real
    // PNG must each end as a failure without bytes, although the server answers all three as
    // pictures.
    struct Case
    {
        const char* name;
        QByteArray body;
    } cases[] = {
        {"512 x 512", TileBytes(Qt::blue, "PNG", 512)},
        {"not a picture", "<html>busy</html>"},
        {"cut short", TileBytes(Qt::blue, "PNG").left(60)},
    };
    int column = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The answer holds a copy of its own because the server calls it later, from outside this
        // statement.
        const QByteArray body = c.body;
        SetAnswer("base", [body](const TileKey&) { return Picture(body); });
        // Each case asks for a tile of its own, so no cached copy of another case answers.
        const QList<KVRTileDownloadResult> out = Run(Task(false, true, 60), {Tile(5, column++, 9)});
        ASSERT_EQ(1, out.size());
        EXPECT_FALSE(out[0].bSuccess);
        EXPECT_TRUE(out[0].tileData.isEmpty());
    }
}

TEST_F(DownloadTileThreadTest, CutTilesAreBlackOrTransparentOutsideThePolygon)
{
    const QColor baseColour(30, 90, 220);
    SetAnswer("base", [&](const TileKey&) { return Picture(TileBytes(baseColour, "JPEG")); });
    // The western half of tile (1, 0, 0).
    const std::vector<EKC::EKPoint2d> polygon = Rectangle(0.0, 0.0, 0.25, 0.5);
    struct Case
    {
        int option;
        QColor outside;
        int alpha;
    } cases[] = {{24, QColor(0, 0, 0), 255}, {32, QColor(255, 255, 255), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        DownloadParameter task = Task(false, true, c.option);
        task.PointCount = int(polygon.size());
        // The task keeps just a pointer, so the polygon must outlive the run.
        task.Points = const_cast<EKC::EKPoint2d*>(polygon.data());
        KVRTileDownloadResult tile = Tile(1, 0, 0);
        // The cut is asked for by the tile, while the polygon comes from the task; both are
        // needed.
        tile.bStrictTailor = true;
        const QList<KVRTileDownloadResult> out = Run(task, {tile});
        ASSERT_EQ(1, out.size());
        ASSERT_TRUE(out[0].bSuccess);
        const QImage image = QImage::fromData(out[0].tileData);
        ASSERT_EQ(QSize(256, 256), image.size());
        for (const int y : {5, 128, 250}) {
            EXPECT_TRUE(Near(image.pixelColor(60, y), baseColour));
            // Both sides get full alpha bits, so this compares colour alone and the next line
            // checks alpha. The outside must match exactly because PNG is lossless, while the
            // inside has been through the base's JPEG.
            EXPECT_EQ(c.outside.rgb(), image.pixelColor(200, y).rgb() | 0xFF000000u);
            EXPECT_EQ(c.alpha, image.pixelColor(200, y).alpha());
        }
    }
}

TEST_F(DownloadTileThreadTest, PartlyCoveredTilesAreFailedAttempts)
{
    // The Web Mercator tile (3, 4, 2) lies across two system tiles; the first one asked for answers 404.
    QMutex rowMutex;
    // The row whose requests fail. It is learned from the first request, so the test doesn't
    // depend on which of the two system tiles is fetched first.
    QByteArray missing;
    int missingRequests = 0;
    bool healed = false;
    const auto answer = [&](const TestSupport::HttpRequest& request) {
        const QList<QByteArray> parts = request.path.split('/');
        // The row is the second last part of the path. For a path too short, value() gives an
        // empty array instead of failing.
        const QByteArray row = parts.value(parts.size() - 2);
        QMutexLocker lock(&rowMutex);
        if (missing.isEmpty())
            missing = row;
        if (row == missing && !healed) {
            ++missingRequests;
            return NotFound();
        }
        return Picture(ToolkitTestSupport::SolidPng(Qt::yellow));
    };
    server.AddHandler("GET", "/tile/", answer);
    server.AddHandler("GET", "/history/", answer);
    // Both download types go through the same failure and recovery, each with a layer path of its
    // own.
    for (const int type : {0, 1}) {
        SCOPED_TRACE(type == 0 ? "type 8" : "history");
        {
            QMutexLocker lock(&rowMutex);
            missing.clear();
            missingRequests = 0;
            healed = false;
        }
        DownloadParameter task;
        task.BaseZrcPath = SystemZrc(QString("system%1").arg(type));
        task.DownloadType = type;
        task.DownloadTime = EKC::EKTime(2019, 1, 1);
        task.DownloadCompressionOption = 60;
        QList<KVRTileDownloadResult> out = Run(task, {Tile(3, 4, 2)});
        ASSERT_EQ(1, out.size());
        EXPECT_FALSE(out[0].bSuccess);
        EXPECT_TRUE(out[0].tileData.isEmpty());
        // One request for the missing row in each of three attempts. The other system tile's
        // success must not let a half-filled tile through.
        EXPECT_EQ(3, missingRequests);

        {
            QMutexLocker lock(&rowMutex);
            healed = true;
        }
        // The same tile is asked for again after the server recovers, so a remembered failure or a
        // stored partial tile would show here.
        out = Run(task, {Tile(3, 4, 2)});
        ASSERT_EQ(1, out.size());
        EXPECT_TRUE(out[0].bSuccess);
        EXPECT_FALSE(out[0].tileData.isEmpty());
    }
    for (const TestSupport::HttpRequest& request : server.Requests()) {
        if (request.path.startsWith("/history/")) {
            // The date must reach the server as year, month and day without separators, followed
            // by level 3.
            EXPECT_TRUE(request.path.startsWith("/history/20190101/3/")) << request.path.toStdString();
        }
    }
}

TEST_F(DownloadTileThreadTest, PausedThreadsHoldAfterOneMoreTileAndStopWithoutHanging)
{
    SetAnswer("base", [](const TileKey&) {
        // At 15 ms or more per answer, 30 tiles keep a thread busy for about half a second, so the
        // pause falls in the middle of its list.
        QThread::msleep(15);
        return Picture(TileBytes(Qt::darkCyan, "JPEG"));
    });
    const DownloadParameter task = Task(false, true, 60);
    QList<KVRDownloadTileThread*> running;
    for (int t = 0; t < 2; ++t) {
        QList<KVRTileDownloadResult> tiles;
        // Thread 0 takes columns 0 to 29 and thread 1 columns 30 to 59, all within the 64 columns
        // of level 6, so no tile is asked for twice.
        for (int i = 0; i < 30; ++i)
            tiles.append(Tile(6, t * 30 + i, 1));
        running.append(MakeThread(task, tiles));
    }
    for (KVRDownloadTileThread* thread : running)
        thread->start();
    QElapsedTimer clock;
    clock.start();
    // Waits for real progress before pausing, with a limit so that a stuck thread can't hang the
    // test.
    while (ResultCount() < 4 && clock.elapsed() < 10000)
        QThread::msleep(2);
    KVRDownloadTileModel::PauseResumeThreads(running, true);
    const int atPause = ResultCount();
    QThread::msleep(300);
    const int held = ResultCount();
    // Each of the two threads may finish the tile it was working on, so two more results are
    // allowed.
    EXPECT_LE(held, atPause + 2);
    // A second look after another 100 ms, several tiles' time, shows that the count has really
    // stopped.
    QThread::msleep(100);
    EXPECT_EQ(held, ResultCount());
    for (KVRDownloadTileThread* thread : running)
        EXPECT_TRUE(thread->IsPaused());

    KVRDownloadTileModel::PauseResumeThreads(running, false);
    for (KVRDownloadTileThread* thread : running)
        thread->wait();
    // Two lists of 30: the pause must neither drop a tile nor report one twice.
    EXPECT_EQ(60, ResultCount());

    // Stopping paused threads resumes them first: each ends after at most one more tile.
    results.clear();
    QList<KVRDownloadTileThread*> stopping;
    for (int t = 0; t < 2; ++t) {
        QList<KVRTileDownloadResult> tiles;
        for (int i = 0; i < 30; ++i)
            tiles.append(Tile(7, t * 30 + i, 2));
        stopping.append(MakeThread(task, tiles));
        // StopAndDeleteThreads deletes them.
        threads.back().release();
        // Pausing before the start means that no tile may be processed, which the zero count below
        // confirms.
        stopping.last()->Pause();
        stopping.last()->start();
    }
    QThread::msleep(50);
    EXPECT_EQ(0, ResultCount());
    KVRDownloadTileModel::StopAndDeleteThreads(stopping);
    // The call also empties the caller's list, so no pointers to deleted threads remain in it.
    EXPECT_TRUE(stopping.isEmpty());
    EXPECT_LE(ResultCount(), 2);
}
