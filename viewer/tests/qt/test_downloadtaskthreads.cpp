// Two download models on threads of their own keep their task files apart.
#include "downloadtaskfixture.h"

#include <QThread>

#include <memory>

using namespace KVR;
using namespace DownloadTaskTest;

namespace {

// A model living on its own thread, driven the way the download manager drives it.
struct ThreadedModel
{
    // The model is created without a parent because moveToThread refuses an object that has one.
    ThreadedModel() : model(new KVRDownloadTileModel)
    {
        model->moveToThread(&thread);
        // Deletion is posted when the thread finishes, so the model is destroyed on its own thread
        // and not on the test's.
        QObject::connect(&thread, &QThread::finished, model, &QObject::deleteLater);
        thread.start();
    }
    ~ThreadedModel()
    {
        // Without the wait, the QThread member could be destroyed while still running, which
        // aborts the program.
        thread.quit();
        thread.wait();
    }

    // By default the caller blocks until the work is done, so the work may capture locals by
    // reference. Calling this from the model's own thread with the default type would deadlock.
    template <typename F>
    void Run(F work, Qt::ConnectionType type = Qt::BlockingQueuedConnection)
    {
        QMetaObject::invokeMethod(model, work, type);
    }

    QThread thread;
    KVRDownloadTileModel* model;
};

TEST(DownloadTaskThreads, TwoModelsCommitToTheirOwnFiles)
{
    TestSupport::TempAppData appData;
    const auto task = [&appData](const QString& name, EKC::EKPoint2d* points) {
        DownloadParameter t;
        t.TaskName = name;
        t.SavePath = appData.Path() + "/";
        t.LevelList = {5};
        // Columns and rows 0 to 31 make 1,024 tiles, enough for 1,000 distinct results.
        t.RangeBoundsList = {Range(0, 31, 0, 31)};
        t.PointCount = 4;
        t.Points = points;
        return t;
    };
    EKC::EKPoint2d world[4] = {{-kWorld, kWorld}, {kWorld, kWorld}, {kWorld, -kWorld}, {-kWorld, -kWorld}};
    ThreadedModel a, b;
    ASSERT_NE(a.model->GetConnectionName(), b.model->GetConnectionName());
    const DownloadParameter taskA = task("A", world);
    const DownloadParameter taskB = task("B", world);
    a.Run([&] { a.model->SaveDownloadTask(taskA); });
    b.Run([&] { b.model->SaveDownloadTask(taskB); });

    const QByteArray tileA = TileBytes(Qt::red);
    const QByteArray tileB = TileBytes(Qt::blue);
    // Both threads commit at the same time: 1,000 results each, queued without waiting.
    for (int i = 0; i < 1000; ++i) {
        // Each i gets a tile of its own: 999 gives column 7, row 31, so tile (31, 31) stays free
        // for the extra result below.
        const int x = i % 32, y = i / 32;
        // x, y and i are copied because the loop has moved on by the time the queued call runs.
        a.Run([&, x, y, i] { a.model->SaveTileData(Result(5, x, y, x, y, tileA, i % 4, i), false); },
              Qt::QueuedConnection);
        b.Run([&, x, y, i] { b.model->SaveTileData(Result(5, x, y, x, y, tileB, i % 3, i), false); },
              Qt::QueuedConnection);
    }
    bool aOpen = false, bOpen = false;
    // This blocking call is queued behind the thousand saves, so the file closes only after they
    // have run.
    a.Run([&] { a.model->CloseTaskFile(); });
    b.Run([&] { bOpen = KVRSqliteTool::HasOpenConnection(b.model->GetConnectionName()); });
    a.Run([&] { aOpen = KVRSqliteTool::HasOpenConnection(a.model->GetConnectionName()); });
    EXPECT_FALSE(aOpen);
    EXPECT_TRUE(bOpen);

    // The other model's file still takes results after the first was closed.
    b.Run([&] { b.model->SaveTileData(Result(5, 31, 31, 31, 31, tileB, 9, 1), true); });

    FileReader fileA(appData.Path() + "/A/A.zdt");
    FileReader fileB(appData.Path() + "/B/B.zdt");
    EXPECT_EQ(1000, fileA.Count("tiles"));
    EXPECT_EQ(1001, fileB.Count("tiles"));
    EXPECT_EQ(1000, fileA.Value("select count(*) from tiles where tile_data = x'" + tileA.toHex() + "'").toInt());
    EXPECT_EQ(1001, fileB.Value("select count(*) from tiles where tile_data = x'" + tileB.toHex() + "'").toInt());
    // Thread indexes i % 4 give four rows here. In the other file i % 3 gives three, and index 9
    // of the extra result makes the fourth.
    EXPECT_EQ(4, fileA.Count("progress"));
    EXPECT_EQ(4, fileB.Count("progress"));
    EXPECT_EQ(999, fileA.Value("select max(progress_index) from progress").toInt());
}

} // namespace
