// The download manager end to end, offscreen: distribution over the tile threads, the export and
// the opened folder, further passes over failed tiles, cancel and resume, refused task files.
#include "downloadmanagerfixture.h"
#include "testfiles.h"

#include "model/kvrdownloadtilemodel.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>

using namespace KVR;
using namespace DownloadManagerTest;
using TileDownloadTest::TileBytes;
using TileDownloadTest::NotFound;
using TileDownloadTest::Picture;

namespace {

// Returns a marker instead of nothing when the file cannot be opened, so a deleted file is not
// mistaken for an emptied one.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing");
}

// A task file written by the model as a new task leaves it.
void WriteTaskFile(const DownloadParameter& task)
{
    // The task file is closed before returning, so the dialog that reads it next finds it complete
    // and released.
    KVRDownloadTileModel model;
    model.SaveDownloadTask(task);
    model.CloseTaskFile();
}

// The text of the label that follows the caption in its row.
QString LabelAfter(QWidget* dialog, const QString& caption)
{
    // Looks at each pair of neighbours in every horizontal row. Spacers and nested layouts have no
    // widget, so the cast gives null and the pair is skipped. A caption that is not found gives
    // "none", which fails the comparison.
    for (QHBoxLayout* row : dialog->findChildren<QHBoxLayout*>()) {
        for (int i = 0; i + 1 < row->count(); ++i) {
            auto* label = qobject_cast<QLabel*>(row->itemAt(i)->widget());
            auto* value = qobject_cast<QLabel*>(row->itemAt(i + 1)->widget());
            if (label && value && label->text() == caption)
                return value->text();
        }
    }
    return QString("none");
}

} // namespace

TEST_F(DownloadManagerTest, TilesGoToTheThreadsInTurnAndTheExportOpensTheTaskFolder)
{
    SetAnswer("over", [](const TileKey&) { return Picture(TileBytes(QColor(0, 0, 0, 0), "PNG")); });
    SetAnswer("base", [](const TileKey&) { return Picture(TileBytes(Qt::darkGreen, "JPEG")); });
    // Each range covers 2 by 2 tiles, so two levels give the 8 tiles shown in the dialog, shared
    // among three threads.
    DownloadParameter task = Task({1, 2}, {Range(0, 1, 0, 1), Range(1, 2, 1, 2)}, 3);
    task.OverZrcPath = LayerZrc("over");
    task.BaseZrcPath = LayerZrc("base");
    task.DownloadOutputFormat = 1;
    task.DeleteCache = true;

    QPointer<KVRDownloadProgressDialog> dialog = NewDialog();
    dialog->SetDownloadParameter(task);
    EXPECT_EQ("over+base", LabelAfter(dialog, "图源:"));
    EXPECT_EQ("1/2", LabelAfter(dialog, "级别:"));
    EXPECT_EQ("1234.568m/像素", LabelAfter(dialog, "最大分辨率:"));
    EXPECT_EQ("8", LabelAfter(dialog, "瓦片:"));
    EXPECT_EQ("下载管理", dialog->windowTitle());
    EXPECT_FALSE(dialog->isModal());
    dialog->show();
    dialog->CreateDownloadTask();
    ASSERT_TRUE(WaitForClose(dialog));

    // Tile k of the task (levels, then rows, then columns) went to thread k mod 3; a thread's
    // progress key is its first tile and its index the tile's place in its list.
    const QList<TileKey> order = {{1, 0, 0}, {1, 1, 0}, {1, 0, 1}, {1, 1, 1}, {2, 1, 1}, {2, 2, 1}, {2, 1, 2}, {2, 2, 2}};
    ASSERT_EQ(8, forwarded.size());
    int immediate = 0;
    for (const Forwarded& f : forwarded) {
        const KVRTileDownloadResult& r = f.result;
        const int k = order.indexOf(TileKey{r.nLevel, r.nCol, r.nRow});
        ASSERT_GE(k, 0);
        SCOPED_TRACE(k);
        // Tile 7, for example, belongs to thread 7 mod 3 = 1, whose first tile is order[1], and is
        // third in that thread's list, index 7 / 3 = 2.
        const TileKey first = order[k % 3];
        EXPECT_EQ(first, (TileKey{r.progress.nLevel, r.progress.nCol, r.progress.nRow}));
        EXPECT_EQ(k / 3, r.progress.nProgressIndex);
        EXPECT_EQ(k / 3, r.nIndex);
        EXPECT_TRUE(r.bSuccess);
        immediate += f.immediate;
    }
    // Exactly one result asks for an immediate write, and it has to be the last to arrive.
    EXPECT_EQ(1, immediate);
    EXPECT_TRUE(forwarded.last().immediate);
    // Both layers are fetched once for each tile, as the output is made from the two together.
    EXPECT_EQ(8, Requested("over").size());
    EXPECT_EQ(8, Requested("base").size());

    EXPECT_EQ((QStringList{"1/T.tfw", "1/T.tif", "2/T.tfw", "2/T.tif"}), TaskFiles());
    // Comparing the whole list also shows that the folder was opened only once.
    EXPECT_EQ(QList<QUrl>{QUrl::fromLocalFile(SaveFolder() + "T")}, opened.Opened());
}

TEST_F(DownloadManagerTest, FailedTilesAreOfferedAgainAndOnlyThoseAreFetched)
{
    // Five of the 16 tiles of the 4 by 4 range answer 404 until healed is set.
    const QList<TileKey> failing = {{2, 0, 0}, {2, 3, 0}, {2, 1, 1}, {2, 2, 2}, {2, 3, 3}};
    bool healed = false;
    SetAnswer("base", [&](const TileKey& key) {
        // The answer function and the prompt reply share healed, so both take the mutex.
        QMutexLocker lock(&mutex);
        return !healed && failing.contains(key) ? NotFound() : Picture(TileBytes(Qt::blue, "JPEG"));
    });
    DownloadParameter task = Task({2}, {Range(0, 3, 0, 3)}, 2);
    task.BaseZrcPath = LayerZrc("base");
    task.IgnoreErrorTitle = true;
    task.DownloadOutputFormat = 2;
    QList<KVRPromptRequest> asked;
    replies["本次下载共有"] = [&](const KVRPromptRequest& request) {
        asked.append(request);
        QMutexLocker lock(&mutex);
        healed = true;
        // Clearing here leaves only the second pass in the request list, which is how the test
        // sees that just the failed tiles were fetched.
        server.ClearRequests();
        return QVariant("重新下载");
    };

    QPointer<KVRDownloadProgressDialog> dialog = NewDialog();
    dialog->SetDownloadParameter(task);
    dialog->CreateDownloadTask();
    ASSERT_TRUE(WaitForClose(dialog));

    ASSERT_EQ(1, asked.size());
    EXPECT_EQ("本次下载共有5张瓦片下载失败，是否重新下载失败的瓦片？", asked[0].text);
    EXPECT_EQ("提示", asked[0].title);
    EXPECT_EQ((QStringList{"重新下载", "继续导出"}), asked[0].buttons);
    QList<TileKey> again = Requested("base");
    // Only five requests, although the second pass reports all 16 tiles again.
    EXPECT_EQ(5, again.size());
    for (const TileKey& key : failing)
        EXPECT_TRUE(again.contains(key)) << key.x << "," << key.y;

    // Each pass reports every tile, and only its last result asks for an immediate write.
    ASSERT_EQ(32, forwarded.size());
    for (int i = 0; i < forwarded.size(); ++i)
        EXPECT_EQ(i == 15 || i == 31, forwarded[i].immediate) << i;
    int failed = 0;
    // The first 16 results are the first pass, and the five failures must lie there.
    for (int i = 0; i < 16; ++i)
        failed += !forwarded[i].result.bSuccess;
    EXPECT_EQ(5, failed);
    EXPECT_EQ(16, TaskFiles().filter(".jpg").size());
    // A finished task leaves no task file behind.
    EXPECT_FALSE(QFile::exists(SaveFolder() + "T/T.zdt"));
}

TEST_F(DownloadManagerTest, HistoryTasksFetchTheirDateAndRetryPartlyCoveredTiles)
{
    // The two tiles each lie across two system tiles; the row first asked for answers 404 at first.
    QByteArray missing;
    bool healed = false;
    server.AddHandler("GET", "/history/", [&](const TestSupport::HttpRequest& request) {
        const QList<QByteArray> parts = request.path.split('/');
        QMutexLocker lock(&mutex);
        // The threads decide which request comes first, so the failing row is picked at run time.
        // For a path like /history/20190101/3/r/c, item 0 of the split is empty and item 4 is r.
        if (missing.isEmpty())
            missing = parts.value(4);
        if (!healed && parts.value(4) == missing)
            return NotFound();
        return Picture(ToolkitTestSupport::SolidPng(Qt::magenta));
    });
    DownloadParameter task = Task({3}, {Range(2, 2, 4, 5)}, 2);
    task.BaseZrcPath = SystemZrc("history");
    task.DownloadType = 1;
    // This date has to turn up as 20190101 in every request path below.
    task.DownloadTime = EKC::EKTime(2019, 1, 1);
    task.IgnoreErrorTitle = true;
    task.DownloadOutputFormat = 2;
    QStringList asked;
    replies["本次下载共有"] = [&](const KVRPromptRequest& request) {
        asked.append(request.text);
        QMutexLocker lock(&mutex);
        healed = true;
        return QVariant("重新下载");
    };

    QPointer<KVRDownloadProgressDialog> dialog = NewDialog();
    dialog->SetDownloadParameter(task);
    EXPECT_TRUE(LabelAfter(dialog, "图源:").endsWith("谷歌历史影像"));
    dialog->CreateDownloadTask();
    ASSERT_TRUE(WaitForClose(dialog));

    // Each tile got one of its two source rows and still counts as failed, so both are offered
    // again.
    EXPECT_EQ(QStringList{"本次下载共有2张瓦片下载失败，是否重新下载失败的瓦片？"}, asked);
    // Without this the loop over the requests would pass on an empty list.
    ASSERT_FALSE(server.Requests().isEmpty());
    for (const TestSupport::HttpRequest& request : server.Requests())
        EXPECT_TRUE(request.path.startsWith("/history/20190101/3/")) << request.path.toStdString();
    EXPECT_EQ((QStringList{"3/4/2.jpg", "3/5/2.jpg"}), TaskFiles());
}

TEST_F(DownloadManagerTest, APausedDownloadClosedByTheUserIsFinishedByImportingItsTaskFile)
{
    SetAnswer("base", [](const TileKey&) {
        // Slows the answers so that the 64 tiles cannot all arrive before the pause button is
        // clicked.
        QThread::msleep(10);
        return Picture(TileBytes(Qt::darkRed, "JPEG"));
    });
    DownloadParameter task = Task({4}, {Range(0, 7, 0, 7)}, 2);
    task.BaseZrcPath = LayerZrc("base");
    task.DownloadOutputFormat = 2;
    QStringList asked;
    replies["当前正在下载数据"] = [&](const KVRPromptRequest& request) {
        asked.append(request.text);
        // The first close is answered with staying, the second with leaving.
        return asked.size() == 1 ? QVariant("稍后退出") : QVariant("继续退出");
    };

    QPointer<KVRDownloadProgressDialog> dialog = NewDialog();
    dialog->SetDownloadParameter(task);
    dialog->CreateDownloadTask();
    ASSERT_TRUE(WaitUntil([&] { return forwarded.size() >= 6; }));
    QPushButton* pause = FindButton(dialog, "暂停");
    ASSERT_NE(nullptr, pause);
    pause->click();
    EXPECT_EQ("恢复", pause->text());
    // A condition that stays false makes this a plain wait. The first 150 ms let tiles already
    // under way arrive; the next 100 ms must then bring no more.
    WaitUntil([] { return false; }, 150);
    const int held = forwarded.size();
    WaitUntil([] { return false; }, 100);
    EXPECT_EQ(held, forwarded.size());
    // Fewer than 64 shows that the pause stopped a running download and not a finished one.
    EXPECT_LT(held, 64);

    // "稍后退出" keeps everything; "继续退出" commits what arrived and keeps the task file.
    dialog->close();
    EXPECT_FALSE(dialog.isNull());
    dialog->close();
    ASSERT_TRUE(WaitForClose(dialog));
    EXPECT_EQ(2, asked.size());
    const QString taskFile = SaveFolder() + "T/T.zdt";
    ASSERT_TRUE(QFile::exists(taskFile));
    int stored = 0;
    {
        DownloadTaskTest::FileReader reader(taskFile);
        // The index sum over the two thread rows is the number of tiles already dealt with. If it
        // is 20, the import below has to forward 64 - 20 = 44. The scope closes the reader before
        // the dialog opens the same file.
        stored = reader.Value("select sum(progress_index) from progress").toInt();
        EXPECT_EQ(2, reader.Count("progress"));
        EXPECT_GT(reader.Count("tiles"), 0);
    }
    // The list of results goes on growing across both dialogs, so the resumed part is counted from
    // here.
    const int before = forwarded.size();

    dialog = NewDialog();
    dialog->ReadDownloadTask(taskFile);
    dialog->show();
    ASSERT_TRUE(WaitForClose(dialog));
    EXPECT_EQ(64 - stored, forwarded.size() - before);
    EXPECT_EQ(1, std::count_if(forwarded.begin() + before, forwarded.end(), [](const Forwarded& f) { return f.immediate; }));
    // The export holds all 64 tiles, those stored before the close as well as those fetched after
    // it.
    EXPECT_EQ(64, TaskFiles().filter(".jpg").size());
    EXPECT_FALSE(QFile::exists(taskFile));
}

TEST_F(DownloadManagerTest, DamagedTaskFilesAreRefusedAndLeftAsTheyAre)
{
    // Each case spoils one thing in an otherwise valid task: "a range short" lists two levels for
    // a single range, and "tile count" claims 5 tiles where the 2 by 2 range gives 4.
    struct Case
    {
        const char* name;
        std::function<void(DownloadParameter&)> damage; // null: the file holds the bytes "tiles"
    } cases[] = {
        {"no threads", [](DownloadParameter& t) { t.MaxThreadCount = 0; }},
        {"17 threads", [](DownloadParameter& t) { t.MaxThreadCount = 17; }},
        {"no levels", [](DownloadParameter& t) { t.LevelList.clear(); t.RangeBoundsList.clear(); }},
        {"level 23", [](DownloadParameter& t) { t.LevelList = {23}; }},
        {"a range short", [](DownloadParameter& t) { t.LevelList = {1, 2}; }},
        {"no polygon", [](DownloadParameter& t) { t.PointCount = 0; }},
        {"tile count", [](DownloadParameter& t) { t.TotleTileCount += 1; }},
        {"not a task file", nullptr},
    };
    const QString taskFile = SaveFolder() + "T/T.zdt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round expects exactly one prompt and a fresh folder, so what the previous case left
        // is removed first.
        prompts.Clear();
        QDir(SaveFolder()).removeRecursively();
        DownloadParameter task = Task({1}, {Range(0, 1, 0, 1)}, 2);
        task.BaseZrcPath = LayerZrc("base");
        if (c.damage) {
            // Damaged before saving, so the result is a readable task file with a wrong value in
            // it. Only the last case is not a task file at all.
            c.damage(task);
            WriteTaskFile(task);
        } else {
            QDir().mkpath(SaveFolder() + "T");
            ASSERT_TRUE(TestSupport::WriteFile(taskFile, "tiles"));
        }
        // The test owns the polygon array and frees it once the file is written. The "no polygon"
        // case zeroes just the count, so the array is still there to free.
        delete[] task.Points;
        // Taken before the dialog opens the file, so the comparison below shows any write made
        // while refusing it.
        const QByteArray bytes = ReadAll(taskFile);

        QPointer<KVRDownloadProgressDialog> dialog = NewDialog();
        dialog->ReadDownloadTask(taskFile);
        ASSERT_TRUE(WaitForClose(dialog, 10000));
        ASSERT_EQ(1, prompts.Requests().size());
        EXPECT_EQ("下载任务文件已损坏，无法继续下载！", prompts.Requests()[0].text);
        EXPECT_EQ("提示", prompts.Requests()[0].title);
        EXPECT_EQ(bytes, ReadAll(taskFile));
        EXPECT_EQ(0, server.RequestCount());
    }
    // Checked once after all the cases: no tile result was forwarded and no folder opened in any
    // of them.
    EXPECT_TRUE(forwarded.isEmpty());
    EXPECT_TRUE(opened.Opened().isEmpty());
}
