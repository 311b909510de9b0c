// The Download tab: login gates, the requests it sends, its dialogs and the net-disk links.
#include "downloadtabfixture.h"

#include "dialog/kvrbaidudiskresourcedialog.h"
#include "dialog/kvrcaptureareasettingdialog.h"
#include "dialog/kvrdownloadareasettingdialog.h"
#include "dialog/kvrdownloadprogressdialog.h"
#include "model/kvrdownloadtilemodel.h"
#include "tool/kvrlastopenfilepath.h"
#include "widget/kvrribbontabgroupwidget.h"
#include "widget/kvrrenderwidget.h"

#include "ekeaction.h"
#include "ekglobe3dwindow.h"
#include "dialogprobe.h"
#include "testfiles.h"
#include "urlopenrecorder.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QUrl>

#include <gtest/gtest.h>

using namespace KVR;
using DownloadTabTest::DownloadTabTest;
using TestSupport::HttpResponse;

namespace {

// Wraps the given objects in the resource array of a successful JSON reply. The argument is pasted
// in as it is, so several objects need their own commas between them.
HttpResponse JsonList(const QByteArray& resource)
{
    return HttpResponse{200, {{"Content-Type", "application/json"}}, R"({"resource":[)" + resource + "]}"};
}

// Two entries share a name and differ in address and code, which shows which of them wins. The
// order matters: the later one, with code bbbb, is the expected choice.
const QByteArray kTwoEtopo = R"({"Name":"ETOPO-1.8KM","URL":"https://pan.example.com/s/old","Code":"aaaa"},)"
                             R"({"Name":"ETOPO-1.8KM","URL":"https://pan.example.com/s/new","Code":"bbbb"})";

} // namespace

// Runs each login gate while logged out. The title and text differ from command to command, so
// both are compared for every case.
TEST_F(DownloadTabTest, LoggedOutUsersAreToldToLogInAndNothingOpens)
{
    const struct
    {
        const char* name;
        std::function<void()> trigger;
        const char* title;
        const char* text;
    } cases[] = {
        {"imagery", [&] { Click(Button(" 影像/地图")); }, "注意", "请先登录才可进行数据下载"},
        {"history imagery", [&] { Click(Button(" 历史影像 ")); }, "注意", "请先登录才可进行数据下载"},
        {"task import", [&] { Click(Button("导入下载")); }, "注意", "请先登录才可导入下载任务"},
        {"SRTM3 from the map", [&] { Action(" SRTM3(90米) ", "地图选择下载")->trigger(); }, "提示",
         "下载SRTM3-90m分辨率地形数据需要先登录哦!"},
        {"ETOPO", [&] { Click(Button("ETOPO(1.8千米)")); }, "注意", "下载地形数据需要先登录哦!"},
        {"SRTM3 net-disk", [&] { Action(" SRTM3(90米) ", "百度网盘下载")->trigger(); }, "注意",
         "下载地形数据需要先登录哦!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the single prompt counted below belongs to this trigger alone.
        prompts.clear();
        c.trigger();
        ASSERT_EQ(1, prompts.size());
        EXPECT_EQ(KVRPromptRequest::Message, prompts[0].kind);
        EXPECT_EQ(QString::fromUtf8(c.title), prompts[0].title);
        EXPECT_EQ(QString::fromUtf8(c.text), prompts[0].text);
    }
    // Checked once after all the cases, since any dialog, request, record or server call left by
    // one of them would still show here.
    EXPECT_TRUE(mainWindow.findChildren<KVRBaseDialog*>().isEmpty());
    EXPECT_TRUE(operateRequests.isEmpty());
    EXPECT_TRUE(tabRecords.isEmpty());
    EXPECT_EQ(0, server.RequestCount());
}

TEST_F(DownloadTabTest, ElevationPointsSetTheRectangleTrackAndTheOperationBeforeAsking)
{
    // Before the engine has started the click is ignored.
    tab->SetEngine(nullptr);
    Click(Button(" 提取高程 "));
    EXPECT_TRUE(operateRequests.isEmpty());

    tab->SetEngine(&engine);
    // Starts from a different action, so the value seen in the slot can only come from the click.
    engine.window->SetAction(EKC::EKEA_SELECT);
    QList<QList<int>> seen;
    // The slot samples the engine while the signal is being emitted. Reading the same values after
    // the click would not show whether they were set before the request went out.
    QObject::connect(tab.get(), &KVRDataDownloadTabWidget::SignalShowOperateDialog, [&](KVROperateDialogType) {
        seen.append({int(engine.window->GetAction()), engine.pendingDrawKind, engine.toolMode});
    });
    Click(Button(" 提取高程 "));
    EXPECT_EQ(QList<KVROperateDialogType>{OperateGetAltitudePoints}, operateRequests);
    // The three numbers are the action, the pending draw kind and the tool mode, in the order the
    // slot appends them.
    EXPECT_EQ((QList<QList<int>>{{18, 4, 2}}), seen);
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(DownloadTabTest, TerrainAndSrtm3RequestsGoToTheMainWindow)
{
    g_bLoggedIn = true;
    Action(" SRTM3(90米) ", "地图选择下载")->trigger();
    EXPECT_EQ(QList<KVROperateDialogType>{OperateSRTM3Download}, operateRequests);

    // A drawn range starts afresh even after an imported task.
    tab->GetImportTaskInfo()->bImported = true;
    Action("谷歌地形(90米)", "选择或绘制范围")->trigger();
    ASSERT_EQ(1, downloadRequests.size());
    EXPECT_EQ(OperateTerrainDownload, downloadRequests[0].first);
    // The request carries the tab's own task info by address, so the flag read through the tab on
    // the next line is the one the receiver sees.
    EXPECT_EQ(tab->GetImportTaskInfo(), downloadRequests[0].second);
    EXPECT_FALSE(tab->GetImportTaskInfo()->bImported);
    EXPECT_TRUE(tabRecords.isEmpty());
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(DownloadTabTest, AreaDialogGetsTheDownloadTypeOfItsButtonAndTheSceneTools)
{
    g_bLoggedIn = true;
    // The area dialogs keep a pointer to this local widget, which is why they are deleted at the
    // end of the test, before it goes out of scope.
    KVRRenderWidget renderWidget(&engine);
    tab->SetRenderWidget(&renderWidget);
    // The buttons open the dialog with type 0 or 1. The last case reaches the slot through a
    // temporary menu action instead of a ribbon button and must get type 0.
    const struct
    {
        const char* name;
        std::function<void()> trigger;
        int type;
    } cases[] = {
        {"imagery", [&] { Click(Button(" 影像/地图")); }, 0},
        {"history imagery", [&] { Click(Button(" 历史影像 ")); }, 1},
        {"the 3D view's menu", [&] { QAction menuAction("数据下载"); QObject::connect(&menuAction, &QAction::triggered,
              tab.get(), &KVRDataDownloadTabWidget::ShowDownloadAreaDialog); menuAction.trigger(); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Deletes the dialog of the previous case, so the one found after the trigger is new.
        qDeleteAll(Dialogs<KVRDownloadAreaSettingDialog>());
        c.trigger();
        const QList<KVRDownloadAreaSettingDialog*> dialogs = Dialogs<KVRDownloadAreaSettingDialog>();
        ASSERT_EQ(1, dialogs.size());
        EXPECT_EQ(c.type, dialogs[0]->GetDownloadType());
        EXPECT_EQ(&engine, dialogs[0]->GetEngine());
        EXPECT_EQ(&renderWidget, dialogs[0]->GetRenderWidget());
        EXPECT_EQ(tree.get(), dialogs[0]->GetSceneDataTreeWidget());
        EXPECT_TRUE(dialogs[0]->isVisible());
        EXPECT_FALSE(dialogs[0]->isModal());
    }
    qDeleteAll(Dialogs<KVRDownloadAreaSettingDialog>());
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(DownloadTabTest, ImportedTaskFileOpensTheDownloadManagerWhichReadsIt)
{
    g_bLoggedIn = true;
    // A task of one tile outside its polygon: nothing to fetch, so the manager goes straight on
    // to the export and closes.
    const QString save = Path("downloads") + "/";
    // A task file lies in a folder named after the task, below the save path: save path, area,
    // then area.zdt.
    const QString data = save + "area/area.zdt";
    // The north-western tile of level 3 and a polygon in the far south-east.
    const double east = 18000000;
    // In Mercator metres a level 3 tile is 40,075,017 / 8, or about 5,009,377, wide. Tile (0, 0)
    // thus ends near x = -15,028,131, while the polygon starts at x = 18,000,000, so the two
    // cannot touch.
    EKC::EKPoint2d polygon[4] = {{east, -east}, {east + 10, -east}, {east + 10, -east - 10}, {east, -east - 10}};
    DownloadParameter task;
    task.TaskName = "area";
    task.SavePath = save;
    task.LevelList = {3};
    task.RangeBoundsList = {KVRDownloadRangeBounds{0, 0, 0, 0}};
    task.TotleTileCount = 1;
    task.MaxThreadCount = 1;
    task.DownloadOutputFormat = 2;
    task.PointCount = 4;
    // Points refers to the local array and PointCount gives its length, so the array has to stay
    // alive while the task is being saved.
    task.Points = polygon;
    {
        // The model that writes the file lives in its own block and closes the file, so the
        // download manager opens a finished file that no one else holds.
        KVRDownloadTileModel model;
        model.SaveDownloadTask(task);
        model.CloseTaskFile();
    }
    ASSERT_TRUE(QFile::exists(data));
    // Records the folder the manager opens at the end, in place of a real file browser. It must
    // exist before the import starts.
    UrlOpenRecorder folders("file");

    // No reply has been set yet, so the file prompt yields no path. The import must then stop with
    // neither a dialog nor a usage record.
    Click(Button("导入下载"));
    ASSERT_EQ(1, prompts.size());
    EXPECT_EQ(KVRPromptRequest::OpenFile, prompts[0].kind);
    EXPECT_EQ(QStringLiteral("打开任务文件"), prompts[0].text);
    EXPECT_EQ(QStringLiteral("下载任务(*.zdt)"), prompts[0].filter);
    EXPECT_TRUE(Dialogs<KVRDownloadProgressDialog>().isEmpty());
    EXPECT_TRUE(tabRecords.isEmpty());

    reply = [&](const KVRPromptRequest&) { return QVariant(data); };
    Click(Button("导入下载"));
    const QList<KVRDownloadProgressDialog*> dialogs = Dialogs<KVRDownloadProgressDialog>();
    ASSERT_EQ(1, dialogs.size());
    QPointer<KVRDownloadProgressDialog> dialog = dialogs[0];
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ((QList<QStringList>{{"0074", "", ""}}), tabRecords);
    // The remembered path is the folder of the chosen file, not the file itself.
    EXPECT_EQ(Path("downloads/area"), GetLastOpenFilePath());

    // The labels are filled from the file; the task ends in its folder.
    QStringList labels;
    // The labels are read when the export is announced, because the dialog deletes itself soon
    // afterwards and could not be asked after the wait.
    QObject::connect(dialog, &KVRDownloadProgressDialog::SignalExport, &mainWindow,
                     [&] { labels = LabelTexts(dialog); });
    // The dialog disappears through a deferred delete, so each round of the wait has to process
    // those before it looks at the pointer.
    ASSERT_TRUE(WaitUntil([&] {
        RunDeferredDeletes();
        return dialog.isNull();
    }));
    // The level from the saved task. On failure the message lists all the labels found.
    EXPECT_TRUE(labels.contains("3")) << labels.join("|").toStdString();
    EXPECT_TRUE(labels.contains("0.000m/像素")) << labels.join("|").toStdString();
    EXPECT_EQ(QList<QUrl>{QUrl::fromLocalFile(save + "area")}, folders.Opened());
    // Still the one record from the import; finishing the task must not add another.
    EXPECT_EQ((QList<QStringList>{{"0074", "", ""}}), tabRecords);
}

TEST_F(DownloadTabTest, ImportedBytesThatAreNoTaskFileAreRefused)
{
    g_bLoggedIn = true;
    const QString data = Path("downloads/area.zdt");
    // Five bytes of plain text under the right file extension, so only reading the content can
    // reveal that this is no task.
    ASSERT_TRUE(TestSupport::WriteFile(data, "tiles"));
    // The file prompt is answered with the path; any other prompt gets 0, so the error message
    // cannot hold up the test.
    reply = [&](const KVRPromptRequest& request) {
        return request.kind == KVRPromptRequest::OpenFile ? QVariant(data) : QVariant(0);
    };
    Click(Button("导入下载"));
    const QList<KVRDownloadProgressDialog*> dialogs = Dialogs<KVRDownloadProgressDialog>();
    ASSERT_EQ(1, dialogs.size());
    QPointer<KVRDownloadProgressDialog> dialog = dialogs[0];
    ASSERT_TRUE(WaitUntil([&] {
        RunDeferredDeletes();
        return dialog.isNull();
    }));
    // The first prompt asked for the file, the second reports the damage.
    ASSERT_EQ(2, prompts.size());
    EXPECT_EQ(QStringLiteral("下载任务文件已损坏，无法继续下载！"), prompts[1].text);
    EXPECT_EQ(QStringLiteral("提示"), prompts[1].title);
    // Refusing the file must leave it as it was, so its bytes are compared with those written
    // above.
    QFile file(data);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QByteArray("tiles"), file.readAll());
}

TEST_F(DownloadTabTest, NetDiskListIsFetchedUntilItHoldsEntries)
{
    g_bLoggedIn = true;
    // A failed reply must not count as a fetched list; the next click has to ask again.
    server.AddRoute("GET", "/BaiduNetdisk/BaiduNetdisk.json", HttpResponse{500, {}, "down"});
    Click(Button("ETOPO(1.8千米)"));
    EXPECT_EQ(1, server.RequestCount());

    server.AddRoute("GET", "/BaiduNetdisk/BaiduNetdisk.json", JsonList(kTwoEtopo));
    Click(Button("ETOPO(1.8千米)"));
    Click(Button("ETOPO(1.8千米)"));
    Action(" SRTM3(90米) ", "百度网盘下载")->trigger();
    // One failed request and one successful one. The second ETOPO click and the SRTM3 action are
    // both served from the list already held, so the count stays at 2.
    EXPECT_EQ(2, server.RequestCount());
    qDeleteAll(Dialogs<KVRBaiduDiskResourceDialog>());
}

TEST_F(DownloadTabTest, NetDiskLinkCopiesTheLastMatchingCodeAndLeavesTheClipboardOtherwise)
{
    g_bLoggedIn = true;
    UrlOpenRecorder https("https");
    // The list covers the different outcomes: a doubled name, an entry with a code but no address,
    // and one with an address but no code. GMTED is left out on purpose to give the case without
    // an entry.
    server.AddRoute("GET", "/BaiduNetdisk/BaiduNetdisk.json",
                    JsonList(kTwoEtopo + R"j(,{"Name":"SRTM15(450米)","URL":"","Code":"cccc"})j"
                                            R"(,{"Name":"srtm3-90m","URL":"https://pan.example.com/s/s","Code":""})"));
    const struct
    {
        const char* name;
        std::function<void()> trigger;
        const char* clipboard;
        const char* page; // address behind the one dialog, or none
    } cases[] = {
        {"last of two entries", [&] { Click(Button("ETOPO(1.8千米)")); }, "bbbb", "https://pan.example.com/s/new"},
        {"no address: code only", [&] { Click(Button("SRTM15(450米)")); }, "cccc", nullptr},
        {"no code", [&] { Action(" SRTM3(90米) ", "百度网盘下载")->trigger(); }, "keep-me", nullptr},
        {"no entry", [&] { Click(Button("GMTED(250米)")); }, "keep-me", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tabRecords.clear();
        // A marker text: when it is still there after the trigger, the clipboard was not touched.
        QApplication::clipboard()->setText("keep-me");
        c.trigger();
        EXPECT_EQ(QString::fromUtf8(c.clipboard), QApplication::clipboard()->text());
        const QList<KVRBaiduDiskResourceDialog*> dialogs = Dialogs<KVRBaiduDiskResourceDialog>();
        // Only an entry with both address and code opens a dialog. The zero expected in the later
        // cases also needs the first dialog to be gone, which its button and the deferred deletes
        // below see to.
        ASSERT_EQ(c.page ? 1 : 0, dialogs.size());
        if (!c.page)
            continue;
        EXPECT_TRUE(dialogs[0]->isVisible());
        EXPECT_FALSE(dialogs[0]->isModal());
        EXPECT_TRUE(LabelTexts(dialogs[0]).contains(QStringLiteral("提取码\"%1\"已复制").arg(c.clipboard)));
        QPushButton* go = FindButton(dialogs[0], QStringLiteral("前往百度网盘下载页"));
        ASSERT_NE(nullptr, go);
        go->click();
        RunDeferredDeletes();
        // The address is that of the later entry, matching the code that was copied.
        EXPECT_EQ(QList<QUrl>{QUrl(c.page)}, https.Opened());
        // The record names the entry as the list spells it, not as the button does.
        EXPECT_EQ((QList<QStringList>{{"0220", "", "ETOPO-1.8KM"}}), tabRecords);
    }
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(DownloadTabTest, PoiCaptureOpensItsAreaDialogWithTheHelpPageAndHoldsTheInterface)
{
    // The entry wanted is the second one, so taking simply the first address would fail. It is
    // found by the name captureapoi, which is also the button's tool identifier.
    server.AddRoute("GET", "/Config/helpurl64.json",
                    JsonList(R"({"Name":"mapgeocode","URL":"http://help.example.com/geo"},)"
                                R"({"Name":"captureapoi","URL":"http://help.example.com/poi"})"));
    KVRRenderWidget renderWidget(&engine);
    tab->SetRenderWidget(&renderWidget);
    QList<bool> enabled;
    // Collects the requests in order: false when the dialog opens, then true once it has closed.
    QObject::connect(tab.get(), &KVRDataDownloadTabWidget::SignalSetGUIEnabled, [&](bool b) { enabled.append(b); });

    KVRRibbonButton* capture = Button("高德POI抓取");
    EXPECT_EQ(QStringLiteral("captureapoi"), capture->m_strToolIdentifier);
    Click(capture);
    const QList<KVRCaptureAreaSettingDialog*> dialogs = Dialogs<KVRCaptureAreaSettingDialog>();
    ASSERT_EQ(1, dialogs.size());
    EXPECT_EQ(QStringLiteral("http://help.example.com/poi"), dialogs[0]->GetHelpUrl());
    EXPECT_EQ(&renderWidget, dialogs[0]->GetRenderWidget());
    EXPECT_EQ(&engine, dialogs[0]->GetEngine());
    EXPECT_TRUE(dialogs[0]->isVisible());
    EXPECT_FALSE(dialogs[0]->isModal());
    EXPECT_EQ(QList<bool>{false}, enabled);

    // A record emitted by the dialog must be passed on by the tab with its three texts unchanged.
    emit dialogs[0]->SignalRecordUserOperation("0300", "s", "t");
    EXPECT_EQ((QList<QStringList>{{"0300", "s", "t"}}), tabRecords);
    // Closing leads to a deferred delete, so the pointer in the list must not be used after the
    // next line.
    dialogs[0]->close();
    RunDeferredDeletes();
    EXPECT_EQ((QList<bool>{false, true}), enabled);
    EXPECT_TRUE(Dialogs<KVRCaptureAreaSettingDialog>().isEmpty());
}

TEST_F(DownloadTabTest, HidingTerrainDownloadsLeavesTheOtherTerrainButtons)
{
    // Collects the button texts of the terrain group in the order of its child widgets.
    // isVisibleTo asks whether a button would show if the tab did, so the answer does not depend
    // on the tab being on screen.
    const auto visibleTexts = [&] {
        QStringList texts;
        for (KVRRibbonTabGroupWidget* group : tab->findChildren<KVRRibbonTabGroupWidget*>())
            if (group->GetTitle() == QStringLiteral("地形（DEM）下载"))
                for (QToolButton* button : group->findChildren<QToolButton*>())
                    if (button->isVisibleTo(tab.get()))
                        texts << button->text();
        return texts;
    };
    const QStringList others = {" 提取高程 ", "ETOPO(1.8千米)", "SRTM15(450米)", "GMTED(250米)", " SRTM3(90米) "};
    // The button to be hidden is expected in second place: the first of the others, then the
    // Google terrain button, then the rest. Hiding it must leave the remaining order as it was.
    EXPECT_EQ(QStringList{others.first()} + QStringList{"谷歌地形(90米)"} + others.mid(1), visibleTexts());
    tab->HideTerrainDownloadButton();
    EXPECT_EQ(others, visibleTexts());
}
