// The quick terrain download dialog: range, level figures, task files, the worker pool and closing.
#include "downloadtabfixture.h"
#include "terraintiles.h"

#include "dialog/kvrdatadownloaddialog.h"
#include "dialogprobe.h"
#include "ekgeopolygon3d.h"
#include "model/kvrdownloadtaskfile.h"
#include "thread/downloadimagethread.h"
#include "thread/exportimagethread.h"
#include "urlopenrecorder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>

#include <gtest/gtest.h>

using namespace KVR;
using namespace TerrainTiles;

namespace {

const QString kQuit = QStringLiteral("当前正在下载数据，确定退出？");

// Runs the dialog against a loopback terrain server and keeps its user records. The dialog is held
// by a pointer that turns null on deletion, so tests can check that it went and TearDown can
// delete whatever is left.
class DataDownloadDialogTest : public DownloadTabTest::DownloadTabTest
{
protected:
    void SetUp() override
    {
        DownloadTabTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so it has to be
        // checked here before going on.
        if (HasFatalFailure())
            return;
        SetTerrainBases(terrain.BaseUrl(), QString(), QString());
        ServeTerrain(terrain, EveryTilePacket(TestSupport::FlatPacketMesh(HeightInRadii(100.5))));
    }

    void TearDown() override
    {
        // Goes before the base fixture, whose engine and main window the dialog was given.
        // Deleting a null pointer does nothing, so a dialog that has already gone is no problem.
        delete dialog.data();
        DownloadTabTest::TearDown();
        KVROnlineSettings::Reload();
    }

    // A terrain dialog as the main window opens it, saving below <tmp>/downloads as "t1".
    KVRDataDownLoadDialog* Open(KVRImportTaskInfo* info = nullptr)
    {
        dialog = new KVRDataDownLoadDialog(&mainWindow);
        dialog->SetEngine(&engine);
        // The type must be set before ApplyDownloadType, which takes no argument.
        dialog->m_nDownloadType = 2;
        dialog->ApplyDownloadType();
        // The two edits are found by their default texts, so they are changed before anything else
        // rewrites them. An imported task brings its own name and folder, so its edits are left
        // alone.
        if (!info || !info->bImported) {
            Edit("TaskIMG")->setText("t1");
            Edit("/Orvanta/download/")->setText(Path("downloads"));
        }
        dialog->SetImportTaskInfo(info);
        QObject::connect(dialog.data(), &KVRDataDownLoadDialog::SignalRecordUserOperation,
                         [this](const QString& operation, const QString& status, const QString& target) {
                             dialogRecords.append(QStringList{operation, status, target});
                         });
        return dialog;
    }

    // The line edit whose text holds the part.
    QLineEdit* Edit(const QString& part) const
    {
        for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
            if (edit->text().contains(part))
                return edit;
        ADD_FAILURE() << "no edit with " << part.toStdString();
        return nullptr;
    }
    // Goes by position among the dialog's children, so it still works after the name has changed,
    // but depends on the order in which the edits are created.
    QLineEdit* TaskNameEdit() const { return dialog->findChildren<QLineEdit*>()[0]; }
    QComboBox* LevelList() const { return dialog->findChildren<QComboBox*>()[1]; }
    QString LabelStartingWith(const QString& start) const
    {
        for (const QString& text : LabelTexts(dialog))
            if (text.startsWith(start))
                return text;
        return QString();
    }
    QPushButton* Button(const QString& text) const { return FindButton(dialog, text); }
    // Emits the signal directly, which works on a disabled button too. Whether the button is
    // enabled has to be checked separately.
    void Click(const QString& text) const { emit Button(text)->released(); }
    bool RangeButtonsEnabled() const
    {
        return Button("绘制矩形")->isEnabled() && Button("绘制多边形")->isEnabled() && Button("选择面")->isEnabled();
    }
    // Not the negation of RangeButtonsEnabled: with the buttons in mixed states both return false,
    // so either check catches a button left behind.
    bool RangeButtonsDisabled() const
    {
        return !Button("绘制矩形")->isEnabled() && !Button("绘制多边形")->isEnabled() && !Button("选择面")->isEnabled();
    }

    QStringList Messages() const
    {
        QStringList texts;
        for (const KVRPromptRequest& request : prompts)
            texts << request.text;
        return texts;
    }
    // Answers built boxes by their button text, other prompts as the tab's fixture does.
    void Answer(const QString& button)
    {
        reply = [button](const KVRPromptRequest& request) {
            return request.buttons.isEmpty() ? QVariant(0) : QVariant(button);
        };
    }

    QString Task(const QString& name = "t1") const { return Path("downloads/") + name; }
    // Until the pool is gone and the buttons are back.
    bool WaitForDownloadAndExport() const
    {
        // All three conditions are needed, because an empty pool says nothing about an export that
        // is still running. Gives up after 20 seconds.
        return WaitUntil([this] {
            return dialog->GetDownloadThreads().IsEmpty() && !dialog->GetExportThread()->isRunning()
                   && Button("开始下载")->isEnabled();
        }, 20000);
    }

    TestSupport::LoopbackHttpServer terrain;
    UrlOpenRecorder opened{"file"};
    QPointer<KVRDataDownLoadDialog> dialog;
    QList<QStringList> dialogRecords;
};

// The level list runs from 2 to 16, so a level's index is the level minus 2. Starting needs a
// range, and setting one locks the range buttons.
TEST_F(DataDownloadDialogTest, RangeShowsItsBoundsAndTheFiguresOfTheLevel)
{
    Open();
    EXPECT_EQ(QString::fromUtf8("谷歌地形"), dialog->GetSourceText());
    EXPECT_EQ("16", LevelList()->itemText(LevelList()->count() - 1));
    EXPECT_EQ("2", LevelList()->itemText(0));
    EXPECT_TRUE(RangeButtonsEnabled());
    EXPECT_FALSE(Button("开始下载")->isEnabled());

    const auto box = Box(116.0, 39.0, 117.25, 40.0);
    dialog->SetRangeGeometry(box.get());
    EXPECT_TRUE(RangeButtonsDisabled());
    EXPECT_TRUE(Button("开始下载")->isEnabled());
    EXPECT_FALSE(Button("开始导出")->isEnabled());
    const QStringList labels = LabelTexts(dialog);
    for (const char* bound : {"117.25", "116", "40", "39"})
        EXPECT_TRUE(labels.contains(bound)) << bound;

    // The size counts half a K per tile: 20 tiles give 10 K, and 228 · 183 = 41724 tiles give
    // 20862 K, or 20.373 M. Six levels deeper, the resolution is divided by 64: 152.874 / 64 =
    // 2.38866.
    const struct
    {
        int level;
        QString figures, size;
    } cases[] = {
        // Columns 841…845, rows 622…625 at level 10.
        {10, QStringLiteral("对应分辨率：152.874米/像素，对应瓦片总数：20"), QStringLiteral("数据总大小:10.000K")},
        {16, QStringLiteral("对应分辨率：2.38866米/像素，对应瓦片总数：") + QString::number(228LL * 183), QStringLiteral("数据总大小:20.373M")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        LevelList()->setCurrentIndex(c.level - 2);
        EXPECT_EQ(c.figures, LabelStartingWith("对应分辨率："));
        EXPECT_EQ(c.size, LabelStartingWith("数据总大小:"));
    }
}

TEST_F(DataDownloadDialogTest, AMillionTilesAreTheMostOneDownloadTakes)
{
    TestSupport::LoopbackHttpServer empty; // every bag 404
    SetTerrainBases(empty.BaseUrl(), QString(), QString());
    Open();
    LevelList()->setCurrentIndex(14);
    // 24576 rows of 360/65536 degrees make 135 degrees, and rows count north from -180, which
    // gives -45.
    const int row = 3 << 13; // 45° south at level 16
    const QString limit = QStringLiteral("所选区域和级别的瓦片数据量超过1000000，请分块下载！");

    // 9901 × 101 = 1,000,001.
    const auto over = TileBox(16, row, 30000, 101, 9901);
    dialog->SetRangeGeometry(over.get());
    // Chosen again after the range, so the tile count is taken at level 16 whatever setting a
    // range does to the list.
    LevelList()->setCurrentIndex(14);
    Click("开始下载");
    EXPECT_EQ(QStringList{limit}, Messages());
    EXPECT_TRUE(dialog->GetDownloadThreads().IsEmpty());
    EXPECT_FALSE(QFile::exists(Task() + "/t1.ztsk"));

    prompts.clear();
    // Exactly 1,000,000 tiles, which must pass: the limit itself is still allowed.
    const auto exact = TileBox(16, row, 30000, 1000, 1000);
    dialog->SetRangeGeometry(exact.get());
    LevelList()->setCurrentIndex(14);
    Click("开始下载");
    EXPECT_TRUE(Messages().isEmpty());
    // The pool has two workers for each thread the machine ideally runs.
    EXPECT_EQ(2 * QThread::idealThreadCount(), dialog->GetDownloadThreads().GetCount());
    EXPECT_FALSE(Button("开始下载")->isEnabled());

    // The workers are still busy with the million tiles, so closing has to ask; this answer lets
    // the dialog go.
    Answer("继续退出");
    dialog->close();
    EXPECT_EQ(QStringList{kQuit}, Messages());
    RunDeferredDeletes();
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(DataDownloadDialogTest, DownloadWritesTheTaskFetchesExportsAndOpensTheFolder)
{
    Open();
    const auto box = TileBox(10, 622, 841, 2, 2);
    dialog->SetRangeGeometry(box.get());
    // Renamed after the range is set, to show that the folder and the file names are taken from
    // the edit when the download starts.
    TaskNameEdit()->setText("renamed");
    Click("开始下载");
    // The target holds the level, the source's file name, then first and last column and first and
    // last row.
    EXPECT_EQ((QList<QStringList>{{"0077", "", QString::fromUtf8("10;谷歌地形.zrc;841 842 622 623")}}), dialogRecords);

    QFile task(Task("renamed") + "/renamed.ztsk");
    ASSERT_TRUE(task.open(QIODevice::ReadOnly));
    EXPECT_EQ(QByteArray("TERRAIN======10======0\r\n"), task.readAll());
    const KVRDownloadTaskFile read = KVRDownloadTaskFile::Read(task.fileName());
    EXPECT_TRUE(read.IsTerrain());
    EXPECT_EQ(10, read.Level());
    EXPECT_EQ(0, read.Type());
    EXPECT_TRUE(QFile::exists(Task("renamed") + "/renamed.kml"));

    ASSERT_TRUE(WaitForDownloadAndExport());
    // Files on disk count rows from the north: at level 10 the row is 767 minus the tile row, so
    // 622 becomes 145 and 623 becomes 144.
    for (const char* tile : {"10/841/145.tif", "10/842/145.tif", "10/841/144.tif", "10/842/144.tif"})
        EXPECT_TRUE(QFile::exists(Task("renamed") + "/" + tile)) << tile;
    const QStringList mosaics = QDir(Task("renamed")).entryList({"Export*.tif"}, QDir::Files);
    ASSERT_EQ(1, mosaics.size());
    // Two columns of tiles, each 16 pixels wide.
    EXPECT_EQ(32, ReadRaster(Task("renamed") + "/" + mosaics[0]).width);
    // The folder opened is the chosen storage folder, not the task's own folder below it.
    EXPECT_EQ(QList<QUrl>{QUrl::fromLocalFile(Path("downloads"))}, opened.Opened());
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join("\n").toStdString();
}

TEST_F(DataDownloadDialogTest, RedownloadDealsEveryTileAgainAndSkipsThoseOnDisk)
{
    // Columns 843 and 844 lie in bags 210 and 211; the second fails at first.
    TestSupport::HttpResponse failure;
    failure.status = 500;
    // A bag lies two levels up and covers 4 × 4 tiles, so tile 844, 622 at level 10 is in bag
    // 844/4 = 211, 622/4 = 155 at level 8. Column 843 falls in bag 210, which still answers.
    terrain.AddRoute("GET", "/terrain/8/155/211", failure);
    Open();
    const auto box = TileBox(10, 622, 843, 1, 2);
    dialog->SetRangeGeometry(box.get());
    QCheckBox* autoExport = nullptr;
    for (QCheckBox* check : dialog->findChildren<QCheckBox*>())
        if (check->text() == QStringLiteral("下载完成后自动导出"))
            autoExport = check;
    ASSERT_NE(nullptr, autoExport);
    // With the automatic export off, the dialog has to offer the export button once the download
    // is done, as checked at the end.
    autoExport->setChecked(false);

    QStringList asked;
    int requestsBefore = -1;
    // Runs while the prompt is waiting, between the two passes. It repairs the failing route and
    // notes the request count before answering, so the second pass succeeds and its requests can
    // be told apart.
    reply = [&](const KVRPromptRequest& request) {
        asked << request.text;
        EXPECT_EQ((QStringList{"重新下载", "继续导出"}), request.buttons);
        TestSupport::HttpResponse packet;
        packet.body = EveryTilePacket(TestSupport::FlatPacketMesh(HeightInRadii(100.5)));
        terrain.AddRoute("GET", "/terrain/8/155/211", packet);
        requestsBefore = terrain.RequestCount();
        return QVariant(QStringLiteral("重新下载"));
    };
    Click("开始下载");
    ASSERT_TRUE(WaitForDownloadAndExport());
    EXPECT_EQ(QStringList{QStringLiteral("数据下载完毕，其中有1块数据下载失败，是否重新下载失败的数据？")}, asked);
    // The second pass asked only for the tile that had failed.
    const QList<TestSupport::HttpRequest> requests = terrain.Requests().mid(requestsBefore);
    ASSERT_EQ(1, requests.size());
    EXPECT_EQ(QByteArray("/terrain/8/155/211"), requests[0].path);
    EXPECT_TRUE(QFile::exists(Task() + "/10/844/145.tif"));
    EXPECT_TRUE(Button("开始导出")->isEnabled());
    EXPECT_TRUE(Button("打开目录")->isEnabled());
    EXPECT_EQ(2, dialogRecords.size());
}

TEST_F(DataDownloadDialogTest, ClosingDuringADownloadAsksFirst)
{
    TestSupport::HttpRouteOptions slow;
    // Slow answers keep the workers busy until both attempts to close have been made.
    slow.delayMs = 300;
    TestSupport::HttpResponse packet;
    packet.body = EveryTilePacket(TestSupport::FlatPacketMesh(HeightInRadii(100.5)));
    terrain.AddRoute("GET", "/terrain/", packet, slow);
    Open();
    const auto box = TileBox(10, 600, 800, 8, 8);
    dialog->SetRangeGeometry(box.get());
    Click("开始下载");
    ASSERT_FALSE(dialog->GetDownloadThreads().IsEmpty());

    bool deletedPoint = false;
    QObject::connect(dialog.data(), &KVRDataDownLoadDialog::SignalDeleteDataDownLoadPoint, [&] { deletedPoint = true; });
    Answer("稍后退出");
    dialog->close();
    EXPECT_EQ(QStringList{kQuit}, Messages());
    // Runs any pending deletion, so a dialog still there afterwards shows that the refused close
    // scheduled none. The pool must also be working on.
    RunDeferredDeletes();
    ASSERT_FALSE(dialog.isNull());
    EXPECT_FALSE(dialog->GetDownloadThreads().IsEmpty());
    EXPECT_FALSE(deletedPoint);

    Answer("继续退出");
    dialog->close();
    // Checked before the deferred deletes, so the signal has to come from closing and not from the
    // destructor.
    EXPECT_TRUE(deletedPoint);
    RunDeferredDeletes();
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(DataDownloadDialogTest, EveryWayOutTidiesTheViewAndSaysSoOnce)
{
    for (const auto& closeIt : UserClosers()) {
        Open();
        dialog->show();
        // Nonzero, so the zeros at the end show that leaving resets them.
        engine.pendingDrawKind = 2;
        engine.toolMode = 2;
        int guiEnabled = 0;
        int gone = 0;
        // Adds one for true and nothing for false, so the total counts how often the GUI was
        // switched back on.
        QObject::connect(dialog.data(), &KVRDataDownLoadDialog::SignalSetGUIEnabled, [&](bool enabled) { guiEnabled += enabled; });
        QObject::connect(dialog.data(), &KVRDataDownLoadDialog::SignalDeleteDataDownLoadPoint, [&] { ++gone; });
        closeIt(dialog);
        RunDeferredDeletes();
        EXPECT_TRUE(dialog.isNull());
        // Exactly one of each: closing and the destruction after it must not both announce the
        // end.
        EXPECT_EQ(1, guiEnabled);
        EXPECT_EQ(1, gone);
        EXPECT_EQ(0, engine.pendingDrawKind);
        EXPECT_EQ(0, engine.toolMode);
    }
}

TEST_F(DataDownloadDialogTest, RefusedStartsWriteNothing)
{
    // In base and folder just empty or not matters: a filled one stands for the loopback server or
    // the downloads folder.
    const struct
    {
        const char* name;
        QString base, taskName, folder, message;
    } cases[] = {
        {"no task name", "b", "", "f", QStringLiteral("请输入任务名称！")},
        {"no folder", "b", "t1", "", QStringLiteral("未选择存储目录，请选择！")},
        {"no terrain server", "", "t1", "f", QStringLiteral("未设置地形服务器地址，无法下载！")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetTerrainBases(c.base.isEmpty() ? QString() : terrain.BaseUrl(), QString(), QString());
        prompts.clear();
        Open();
        const auto box = TileBox(10, 622, 841, 1, 1);
        dialog->SetRangeGeometry(box.get());
        TaskNameEdit()->setText(c.taskName);
        // The second edit holds the folder. Open has already filled it, so the empty case has to
        // clear it.
        dialog->findChildren<QLineEdit*>()[1]->setText(c.folder.isEmpty() ? QString() : Path("downloads"));
        Click("开始下载");
        EXPECT_EQ(QStringList{c.message}, Messages());
        EXPECT_EQ(QString::fromUtf8("提示"), prompts.value(0).title);
        EXPECT_TRUE(dialog->GetDownloadThreads().IsEmpty());
        EXPECT_FALSE(QFileInfo::exists(Path("downloads")));
        // Still enabled, so the user can correct the entry and start again.
        EXPECT_TRUE(Button("开始下载")->isEnabled());
        // The next Open overwrites the pointer, so this dialog has to go first.
        delete dialog.data();
    }
}

TEST_F(DataDownloadDialogTest, ImportedTaskTakesItsRangeAndLevelAndWritesNoTaskFile)
{
    const auto range = Box(116.0, 39.0, 116.5, 39.5);
    KVRImportTaskInfo info;
    info.bImported = true;
    info.nLevel = 12;
    info.nSourceIndex = 0;
    // A bare pointer; the range stays owned by this test and outlives both dialogs opened with it.
    info.pGeometry = range.get();
    info.strTaskName = "imp";
    info.nKind = 2;
    info.strSaveFolder = Path("downloads");
    Open(&info);
    EXPECT_TRUE(RangeButtonsDisabled());
    EXPECT_EQ("12", LevelList()->currentText());
    EXPECT_EQ("imp", TaskNameEdit()->text());
    EXPECT_TRUE(LabelTexts(dialog).contains("116.5"));
    ASSERT_NE(nullptr, dialog->GetDownloadArea());

    Click("开始下载");
    // An imported task already has its files, so starting it writes neither the task file nor the
    // outline.
    EXPECT_FALSE(QFile::exists(Task("imp") + "/imp.ztsk"));
    EXPECT_FALSE(QFile::exists(Task("imp") + "/imp.kml"));
    ASSERT_TRUE(WaitForDownloadAndExport());
    EXPECT_TRUE(QDir(Task("imp") + "/12").exists());

    // Going, it has the task's layer removed.
    int layerRemovals = 0;
    // Connected after Open, so just the removal on leaving is counted.
    QObject::connect(dialog.data(), &KVRDataDownLoadDialog::SignalDeleteImportTaskLayer, [&] { ++layerRemovals; });
    dialog->close();
    RunDeferredDeletes();
    EXPECT_EQ(1, layerRemovals);

    // A level the list does not hold is refused and the record is not taken.
    prompts.clear();
    // The list ends at 16, so this level cannot be selected.
    info.nLevel = 18;
    Open(&info);
    EXPECT_EQ(QStringList{QStringLiteral("您选择的配置文件中下载级数有误，请重新选择!")}, Messages());
    EXPECT_EQ(nullptr, dialog->GetDownloadArea());
    EXPECT_TRUE(RangeButtonsEnabled());
    EXPECT_EQ("10", LevelList()->currentText());
    // Its layer still goes with the dialog.
    layerRemovals = 0;
    QObject::connect(dialog.data(), &KVRDataDownLoadDialog::SignalDeleteImportTaskLayer, [&] { ++layerRemovals; });
    // Deleted without close(), so the signal must come from destruction as well. The count of one
    // after the normal close above shows that it is not sent twice there.
    delete dialog.data();
    EXPECT_EQ(1, layerRemovals);
}

TEST_F(DataDownloadDialogTest, TaskWrittenHereImportsBackThroughTheDownloadTab)
{
    Open();
    const auto box = Box(116.0, 39.0, 116.5, 39.5);
    dialog->SetRangeGeometry(box.get());
    // Index 9 is level 11, which differs from the default 10, so the level read back must come
    // from the file.
    LevelList()->setCurrentIndex(9);
    Click("开始下载");
    ASSERT_TRUE(WaitForDownloadAndExport());
    delete dialog.data();

    // Answers the file prompt with the task just written and other prompts with 0.
    reply = [this](const KVRPromptRequest& request) {
        return request.kind == KVRPromptRequest::OpenFile ? QVariant(Task() + "/t1.ztsk") : QVariant(0);
    };
    Action("谷歌地形(90米)", "导入任务")->trigger();
    ASSERT_EQ(1, downloadRequests.size());
    KVRImportTaskInfo* info = downloadRequests[0].second;
    ASSERT_TRUE(info->bImported);
    EXPECT_EQ(11, info->nLevel);
    ASSERT_NE(nullptr, info->pGeometry);
    const EKC::EKRect2d bounds = info->pGeometry->GetGeoBounds();
    // The bounds must survive being written and read to within rounding of a double, with top as
    // the northern edge.
    EXPECT_DOUBLE_EQ(116.0, bounds.left);
    EXPECT_DOUBLE_EQ(39.5, bounds.top);
    EXPECT_DOUBLE_EQ(116.5, bounds.right);
    EXPECT_DOUBLE_EQ(39.0, bounds.bottom);

    // Closes the circle: the record made by the download tab sets up a new dialog with the same
    // level and bounds.
    Open(info);
    EXPECT_EQ("11", LevelList()->currentText());
    for (const char* bound : {"116.5", "116", "39.5", "39"})
        EXPECT_TRUE(LabelTexts(dialog).contains(bound)) << bound;
    EXPECT_TRUE(RangeButtonsDisabled());
}

} // namespace
