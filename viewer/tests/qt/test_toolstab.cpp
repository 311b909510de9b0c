/*
 * Clicks the buttons of KVRDataProccessTabWidget and checks which dialog each one opens, with
 * which parent, engine and modality, and that the dialog's signals come back through the tab and
 * the scene tree. Opened dialogs are searched for among the application's top-level widgets, and
 * RunClosingModals ends those that would block a click. A loopback server supplies the help
 * addresses; the list is fetched once per process, so the order of the geocoding and reprojection
 * tests matters. Modeless dialogs are closed and deleted within the test that opened them, so that
 * later searches do not find them.
 */
#include "scenetreefixture.h"
#include "ribbonbuttonlookup.h"

#include "dialog/kvrcontourgeneratedialog.h"
#include "dialog/kvrcorrectcoordinatedialog.h"
#include "dialog/kvrdataprocessdialog.h"
#include "dialog/kvrexceltokml.h"
#include "dialog/kvrgenerategpspicdialog.h"
#include "dialog/kvrgetpicgpsinfodialog.h"
#include "dialog/kvrhintcaddatadialog.h"
#include "dialog/kvrmapgeocodedialog.h"
#include "dialog/kvrpicmatchtrackdialog.h"
#include "dialog/kvrreprojectiondialog.h"
#include "dialog/kvrshowpointsdialog.h"
#include "dialog/kvrstationnumsettingdialog.h"
#include "dialog/kvrtargetpolylinesettingdialog.h"
#include "dialog/kvrwritegpsinfotopicdialog.h"
#include "widget/kvrdataproccesstabwidget.h"
#include "widget/kvrribbonbutton.h"
#include "widget/kvrribbonstylesheets.h"
#include "widget/kvrribbontabgroupwidget.h"

#include "contourfiles.h"
#include "dialogprobe.h"
#include "gdalrasterfixtures.h"
#include "loopbackhttpserver.h"
#include "servicesini.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QFile>
#include <QSignalSpy>
#include <QSplitter>
#include <QTimer>

#include <functional>
#include <memory>

using namespace KVR;

namespace {

// The windows of that class, hidden ones included.
template <typename Dialog>
QList<Dialog*> Windows()
{
    // A dialog with a parent is still a window of its own and so appears among the top-level
    // widgets. The cast also accepts classes derived from Dialog.
    QList<Dialog*> found;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<Dialog*>(widget))
            found << dialog;
    return found;
}

QSet<QWidget*> TopLevelSet()
{
    // Kept in a named variable because both iterators must come from the same list.
    const QWidgetList widgets = QApplication::topLevelWidgets();
    return QSet<QWidget*>(widgets.begin(), widgets.end());
}

// Runs the action; a modal window it opens is handed to inspect and closed by a zero-delay
// timer. Returns the number of modal windows seen.
int RunClosingModals(const std::function<void()>& action, const std::function<void(QWidget*)>& inspect = {})
{
    int seen = 0;
    QTimer closer;
    // A zero interval fires on each turn of the event loop, including the nested loop of a dialog
    // run with exec. That is what lets a blocking action return.
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        // One modal window is handled per tick, so a second one opened on top of the first or
        // after it is counted and closed as well.
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ++seen;
            if (inspect)
                inspect(modal);
            modal->close();
        }
    });
    closer.start();
    action();
    // Gives the timer a turn when the action returned without running an event loop, so a modal
    // window opened without waiting is caught too.
    QCoreApplication::processEvents();
    // Lets dialogs that were released with deleteLater go away now, so that callers can expect
    // Windows() to be empty.
    RunDeferredDeletes();
    return seen;
}

class ToolsTabTest : public SceneTreeTest::SceneTreeTest
{
protected:
    void SetUp() override
    {
        SceneTreeTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so the failure has to be
        // checked before its engine and tree are used.
        if (HasFatalFailure())
            return;
        // The settings must name the local server before the tab is built and can ask for help
        // addresses.
        WriteServicesIni(server.BaseUrl());
        // The two names match the tool identifiers of the buttons in the group "数据处理"; mapgeocode
        // serves both the address and the coordinate query.
        server.AddRoute("GET", "/Config/helpurl64.json",
                        TestSupport::HttpResponse{200, {{"Content-Type", "application/json"}},
                                                  R"({"resource":[{"Name":"mapgeocode","URL":"http://help/geocode"},)"
                                                  R"({"Name":"correctcoordinate","URL":"http://help/offset"}]})"});
        // The tab is a child of this widget, so a test can tell whether a dialog was given the
        // main window or the tab as its parent.
        mainWindow = std::make_unique<QWidget>();
        tab = std::make_unique<KVRDataProccessTabWidget>(mainWindow.get());
        tab->SetEngine(&engine);
        tab->SetSceneDataTreeWidget(tree.get());
        // Only the operation code is kept; the other two arguments of a record are not examined.
        QObject::connect(tab.get(), &KVRRibbonTabWidget::SignalRecordUserOperation,
                         [this](const QString& operation, const QString&, const QString&) {
                             tabRecords << operation;
                         });
    }

    void TearDown() override
    {
        // The tab goes before its parent: the parent deletes its children, and the tab's own
        // pointer would then delete it a second time. The base fixture comes last because the tab
        // uses its engine and tree.
        tab.reset();
        mainWindow.reset();
        RunDeferredDeletes();
        SceneTreeTest::TearDown();
    }

    int LayerItems() const { return tree->GetLayerRootItem()->childCount(); }
    int TerrainItems() const { return tree->GetTerrainRootItem()->childCount(); }

    // Adds a failure that does not stop the test and returns null when no button has the text, so
    // callers still have to check the result.
    KVRRibbonButton* Button(const QString& text) const
    {
        KVRRibbonButton* button = FindRibbonButton(tab.get(), text);
        if (!button)
            ADD_FAILURE() << "no button " << text.toStdString();
        return button;
    }

    // Clicks the button; a modal dialog it opens is inspected and closed.
    int Click(const QString& text, const std::function<void(QWidget*)>& inspect = {})
    {
        KVRRibbonButton* button = Button(text);
        // Gives 0 both when no modal window appeared and when the button is missing; in the second
        // case Button has already recorded the failure.
        return button ? RunClosingModals([button] { button->click(); }, inspect) : 0;
    }

    TestSupport::LoopbackHttpServer server;
    std::unique_ptr<QWidget> mainWindow;
    std::unique_ptr<KVRDataProccessTabWidget> tab;
    QStringList tabRecords;
};

} // namespace

TEST_F(ToolsTabTest, PageHoldsTheToolGroupsWithTheirIconsAndNames)
{
    struct Case
    {
        const char* group;
        const char* text;
        const char* icon;
        // Whether the button's object name is exactly "KVRRibbonButton".
        bool named;
        const char* toolIdentifier;
    };
    // Rows follow the groups in splitter order and the buttons within each group, since they are
    // compared by index. The spaces around some texts belong to the text and are needed to find
    // the button.
    const Case cases[] = {
        {"影像地形", "影像拼接", "dataprocess/imageprocess", false, ""},
        {"影像地形", "影像批处理", "dataprocess/imagebatchprocess", false, ""},
        {"影像地形", "地形拼接", "dataprocess/terrainprocess", false, ""},
        {"影像地形", "地形批处理", "dataprocess/terrainbatchprocess", false, ""},
        {"照片工具", "照片生成轨迹", "dataprocess/picturetotrack", false, ""},
        {"照片工具", "照片轨迹匹配", "dataprocess/pictogpxtracks", true, ""},
        {"照片工具", "照片GPS提取", "dataprocess/gps", true, ""},
        {"照片工具", "GPS写入照片", "dataprocess/writegps", true, ""},
        {"数据转换", " Excel转KML ", "dataprocess/exchange", false, ""},
        {"数据转换", "展点", "dataprocess/lunchpoint", false, ""},
        {"数据转换", "投影转换", "dataprocess/reprojection", false, "reprojection"},
        {"转换工具", " 等高线生成 ", "operate/contoursgenerate", false, ""},
        {"数据处理", "批量地址查询", "plugin/geocodeex", false, "mapgeocode"},
        {"数据处理", "批量坐标查询", "plugin/regeocodeex", false, "mapgeocode"},
        {"数据处理", "坐标加偏纠偏", "plugin/correctcoordinateex", false, "correctcoordinate"},
        {"工程工具", "桩号生成", "operate/stationnum", false, ""},
        {"工程工具", "纬地数据", "operate/stationnum", false, ""},
    };
    QList<KVRRibbonButton*> buttons;
    QStringList groups;
    QSplitter* splitter = tab->GetSplitter();
    for (int i = 0; i < splitter->count(); ++i) {
        auto* group = qobject_cast<KVRRibbonTabGroupWidget*>(splitter->widget(i));
        ASSERT_NE(group, nullptr);
        for (KVRRibbonButton* button : group->findChildren<KVRRibbonButton*>()) {
            buttons << button;
            groups << group->GetTitle();
        }
    }
    // Fatal, because the loop below indexes the table with the button number.
    ASSERT_EQ(buttons.size(), int(std::size(cases)));
    for (int i = 0; i < buttons.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.text);
        // For the first row this gives ":/Images/kvr_icon/dataprocess/imageprocess.png", a path
        // inside the compiled-in resources.
        const QString icon = QStringLiteral(":/Images/kvr_icon/") + c.icon + ".png";
        EXPECT_EQ(groups[i], QString(c.group));
        EXPECT_EQ(buttons[i]->text(), QString(c.text));
        EXPECT_EQ(buttons[i]->styleSheet(), GetToolButtonStyleSheet(icon));
        EXPECT_TRUE(QFile::exists(icon));
        EXPECT_EQ(buttons[i]->objectName() == "KVRRibbonButton", c.named);
        EXPECT_EQ(buttons[i]->m_strToolIdentifier, QString(c.toolIdentifier));
        // Only the Excel button goes without a tool tip; the comparison also fails if another
        // button has none.
        EXPECT_EQ(buttons[i]->toolTip().isEmpty(), QString(c.text) == " Excel转KML ");
    }
    EXPECT_EQ(Button("投影转换")->toolTip(), "reprojection");
}

TEST_F(ToolsTabTest, ImageAndTerrainTextsChooseTheProcessType)
{
    struct Case
    {
        const char* text;
        int processType;
    };
    // The types do not follow the order of the buttons: both image tools are even (0 and 2), both
    // terrain tools odd (1 and 3).
    const Case cases[] = {{"影像拼接", 0}, {"影像批处理", 2}, {"地形拼接", 1}, {"地形批处理", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // What the dialog makes is loaded through the tree.
        const QString raster = WriteRaster(QString("terrain%1.tif").arg(c.processType));
        // The process type in the file names gives each pass its own raster and shape file.
        const QString points = WritePoints(QString("points%1.shp").arg(c.processType));
        const int terrains = TerrainItems();
        const int layers = LayerItems();
        // Stays -1 if the dialog never opens or is of another class, so the comparison after the
        // click fails.
        int type = -1;
        EXPECT_EQ(Click(c.text,
                        [&](QWidget* modal) {
                            auto* dialog = qobject_cast<KVRDataProcessDialog*>(modal);
                            // Inside a lambda a fatal assertion leaves only the lambda; the dialog
                            // is still closed and the test goes on.
                            ASSERT_NE(dialog, nullptr);
                            type = dialog->GetProcessType();
                            EXPECT_EQ(dialog->GetEngine(), &engine);
                            EXPECT_EQ(dialog->parentWidget(), tab.get());
                            // Sent while the click is still held by the modal dialog, so the files
                            // must be loaded before it closes.
                            emit dialog->SignalAddDataToTerrain({raster});
                            emit dialog->SignalAddDataToLayer({points});
                        }),
                  1);
        EXPECT_EQ(type, c.processType);
        EXPECT_EQ(TerrainItems(), terrains + 1);
        EXPECT_EQ(LayerItems(), layers + 1);
        EXPECT_TRUE(Windows<KVRDataProcessDialog>().isEmpty());
    }
}

TEST_F(ToolsTabTest, ImageProcessingHandlerIgnoresOtherSenders)
{
    // The handler picks the type by the exact text, so the trailing space makes this ribbon button
    // match none of them.
    KVRRibbonButton other(QStringLiteral("影像拼接 "), QString());
    QObject::connect(&other, &QToolButton::released, tab.get(), &KVRDataProccessTabWidget::SlotShowImageProcessDialog);
    // Has the right text but is not a KVRRibbonButton, so the handler must turn it down by its
    // class.
    QToolButton plain;
    plain.setText(QStringLiteral("影像拼接"));
    QObject::connect(&plain, &QToolButton::released, tab.get(), &KVRDataProccessTabWidget::SlotShowImageProcessDialog);

    EXPECT_EQ(RunClosingModals([&] { other.click(); }), 0);
    EXPECT_EQ(RunClosingModals([&] { plain.click(); }), 0);
    // A direct call has no sending object at all, and the handler has to cope with that.
    EXPECT_EQ(RunClosingModals([&] { tab->SlotShowImageProcessDialog(); }), 0);
    EXPECT_TRUE(Windows<KVRDataProcessDialog>().isEmpty());
}

TEST_F(ToolsTabTest, EachToolOpensItsDialogWithTheEngineAndRelaysItsRecords)
{
    using EngineOf = std::function<KVREngine*(QWidget*)>;
    struct Case
    {
        const char* text;
        const char* className;
        bool parentIsMainWindow;
        bool modal;
        // Fetches the engine from the dialog. Each row brings its own cast because GetEngine is
        // reached through different classes; the four photo tools share one.
        EngineOf engineOf;
        // The signal whose file list the tree loads as layers; none for tools that add nothing.
        const char* layerSignal;
    };
    auto photo = [](QWidget* w) { return qobject_cast<KVRPhotoToolDialog*>(w)->GetEngine(); };
    const Case cases[] = {
        {"照片生成轨迹", "KVR::KVRGenerateGPSPicDialog", false, false, photo, "SignalAddLayerToScene"},
        {"照片轨迹匹配", "KVR::KVRPicMatchTrackDialog", false, false, photo, "SignalAddLayerToScene"},
        {"照片GPS提取", "KVR::KVRGetPicGPSInfoDialog", false, false, photo, nullptr},
        {"GPS写入照片", "KVR::KVRWriteGPSInfoToPicDialog", false, false, photo, nullptr},
        {" Excel转KML ", "KVR::KVRExcelToKML", true, true,
         [](QWidget* w) { return qobject_cast<KVRExcelToKML*>(w)->GetEngine(); }, "SignalAddDataToLayer"},
        {"展点", "KVR::KVRShowPointsDialog", false, true,
         [](QWidget* w) { return qobject_cast<KVRShowPointsDialog*>(w)->GetEngine(); }, "SignalAddDataToLayer"},
        {" 等高线生成 ", "KVR::KVRContourGenerateDialog", false, false,
         [](QWidget* w) { return qobject_cast<KVRContourGenerateDialog*>(w)->GetEngine(); },
         "SignalAddGenerateLayerToTree"},
        {"纬地数据", "KVR::KVRHintCADDataDialog", true, false,
         [](QWidget* w) { return qobject_cast<KVRHintCADDataDialog*>(w)->GetEngine(); }, nullptr},
    };
    // Numbers the shape files, so the five tools that add a layer each load a file of their own.
    int fileNumber = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        tabRecords.clear();
        const int layers = LayerItems();
        // Used in two ways: for a modal dialog it runs inside the click, for a modeless one it is
        // called after the click has returned.
        auto check = [&](QWidget* dialog) {
            EXPECT_STREQ(dialog->metaObject()->className(), c.className);
            EXPECT_EQ(dialog->parentWidget(), c.parentIsMainWindow ? mainWindow.get() : static_cast<QWidget*>(tab.get()));
            EXPECT_EQ(c.engineOf(dialog), &engine);
            // The signal is raised by name through the meta-object, since the dialogs are known
            // here only as widgets.
            QMetaObject::invokeMethod(dialog, "SignalRecordUserOperation", Q_ARG(QString, "0999"), Q_ARG(QString, ""),
                                      Q_ARG(QString, ""));
            if (c.layerSignal) {
                const QStringList files{WritePoints(QString("made%1.shp").arg(++fileNumber))};
                EXPECT_TRUE(QMetaObject::invokeMethod(dialog, c.layerSignal, Q_ARG(QStringList, files)));
            }
        };
        // Windows that exist before the click are remembered, so only those opened by this button
        // count below.
        const QSet<QWidget*> before = TopLevelSet();
        // For a modeless tool the result is 0 and check has not run yet.
        EXPECT_EQ(Click(c.text, check), c.modal ? 1 : 0);
        QList<QWidget*> opened;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (!before.contains(widget) && widget->isVisible())
                opened << widget;
        if (!c.modal) {
            ASSERT_EQ(opened.size(), 1);
            check(opened.first());
            EXPECT_FALSE(opened.first()->isModal());
            opened.first()->close();
            // The closed dialog has to be gone before the next row looks for its own window.
            RunDeferredDeletes();
        } else {
            EXPECT_TRUE(opened.isEmpty());
        }
        // Exactly one entry shows that the relay is connected once and that the click itself
        // records nothing.
        EXPECT_EQ(tabRecords, QStringList{"0999"});
        EXPECT_EQ(LayerItems(), layers + (c.layerSignal ? 1 : 0));
    }
}

TEST_F(ToolsTabTest, ContourLayersMadeInMemoryReachTheTree)
{
    EXPECT_EQ(Click(" 等高线生成 "), 0);
    const QList<KVRContourGenerateDialog*> dialogs = Windows<KVRContourGenerateDialog>();
    ASSERT_EQ(dialogs.size(), 1);
    // Loading the layer into the scene does not add a tree item; the single item expected below
    // comes from the signal.
    EKC::EKLayer* layer = AddLayer(WritePoints("contours.shp"));
    ASSERT_NE(layer, nullptr);
    emit dialogs.first()->SignalAddGenerateLayerToTree(layer);
    ASSERT_EQ(LayerItems(), 1);
    // The item must refer to the very layer that was sent, not to one opened again from the file.
    EXPECT_EQ(static_cast<KVRQTreeWidgetItem*>(tree->GetLayerRootItem()->child(0))->GetData(), layer);
    dialogs.first()->close();
    RunDeferredDeletes();
}

TEST_F(ToolsTabTest, GeneratedContourFilesReachTheTree)
{
    const QString dem = Path("cone.tif");
    ASSERT_TRUE(ContourTest::WriteConeDem(dem, 64));
    const QString out = Path("cone_lines.shp");
    // Answers the prompts of the whole run: the terrain to open, the file to save, and OK for any
    // message, as a button code or as the button's text depending on how it was asked. It refers
    // to the local paths, so it is valid only within this test.
    reply = [&](const KVRPromptRequest& request) -> QVariant {
        if (request.kind == KVRPromptRequest::OpenFile)
            return dem;
        if (request.kind == KVRPromptRequest::SaveFile)
            return out;
        return request.buttons.isEmpty() ? QVariant(int(QMessageBox::Ok)) : QVariant(QStringLiteral("确定"));
    };
    EXPECT_EQ(Click(" 等高线生成 "), 0);
    const QList<KVRContourGenerateDialog*> dialogs = Windows<KVRContourGenerateDialog>();
    ASSERT_EQ(dialogs.size(), 1);
    KVRContourGenerateDialog* dialog = dialogs.first();
    dialog->GetSmoothBox()->setChecked(false);
    // Raises the signal directly in place of a mouse click, in the order the dialog needs: source,
    // target, start.
    dialog->GetOpenButton()->released();
    dialog->GetSaveButton()->released();
    dialog->GetStartButton()->released();
    EXPECT_EQ(tabRecords, QStringList{"0095"});
    // The lines need not be finished when the start handler returns, so the test waits until the
    // new layer shows up in the tree.
    ASSERT_TRUE(WaitUntil([&] { return LayerItems() == 1; }));
    EXPECT_EQ(scene->GetLayers()->GetLayerCount(), 1);
    // The loaded layer is named after the full path of the saved file.
    EXPECT_EQ(QString::fromUtf8(scene->GetLayers()->GetLayer(0)->GetName().Cstr()), out);
    dialog->close();
    RunDeferredDeletes();
    EXPECT_TRUE(Windows<KVRContourGenerateDialog>().isEmpty());
}

TEST_F(ToolsTabTest, SpreadsheetDialogIsADrawerWithACloseButton)
{
    Qt::WindowFlags flags;
    // The flags are copied while the dialog is open, because it may be deleted by the time the
    // click returns. The type mask below separates the window type from the hint bits.
    EXPECT_EQ(Click(" Excel转KML ", [&](QWidget* modal) { flags = modal->windowFlags(); }), 1);
    // Qt adds the title and system menu hints that a close button implies.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Drawer);
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::FramelessWindowHint));
}

TEST_F(ToolsTabTest, ClicksNeedingTheEngineWaitForIt)
{
    tab->SetEngine(nullptr);
    const QSet<QWidget*> before = TopLevelSet();
    // The geocoding, offset and reprojection buttons are left out because they open without an
    // engine, as the next tests show.
    for (const char* text : {"影像拼接", "影像批处理", "地形拼接", "地形批处理", "照片生成轨迹", "照片轨迹匹配",
                             "照片GPS提取", "GPS写入照片", " Excel转KML ", "展点", " 等高线生成 ", "桩号生成",
                             "纬地数据"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Click(text), 0);
    }
    EXPECT_EQ(TopLevelSet(), before);
}

TEST_F(ToolsTabTest, GeocodingAndOffsetToolsGetTheirTypeAndHelpPage)
{
    struct Case
    {
        const char* text;
        int dialogType; // -1: the coordinate offset dialog
        const char* helpUrl;
    };
    const Case cases[] = {
        {"批量地址查询", 0, "http://help/geocode"},
        {"批量坐标查询", 1, "http://help/geocode"},
        {"坐标加偏纠偏", -1, "http://help/offset"},
    };
    // These tools must work before an engine exists.
    tab->SetEngine(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        tabRecords.clear();
        EXPECT_EQ(Click(c.text), 0);
        // A pointer to the common base lets the checks after the search serve both dialog classes.
        KVRBaseDialog* dialog = nullptr;
        if (c.dialogType >= 0) {
            const QList<KVRMapGeocodeDialog*> found = Windows<KVRMapGeocodeDialog>();
            ASSERT_EQ(found.size(), 1);
            EXPECT_EQ(found.first()->GetDialogType(), c.dialogType);
            EXPECT_EQ(found.first()->GetHelpUrl(), QString(c.helpUrl));
            dialog = found.first();
        } else {
            const QList<KVRCorrectCoordinateDialog*> found = Windows<KVRCorrectCoordinateDialog>();
            ASSERT_EQ(found.size(), 1);
            EXPECT_EQ(found.first()->GetHelpUrl(), QString(c.helpUrl));
            dialog = found.first();
        }
        EXPECT_EQ(dialog->parentWidget(), mainWindow.get());
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(dialog->isModal());
        emit dialog->SignalRecordUserOperation("0096", "", "");
        EXPECT_EQ(tabRecords, QStringList{"0096"});
        dialog->close();
        // Needed between the first two rows: both search for KVRMapGeocodeDialog and expect
        // exactly one.
        RunDeferredDeletes();
    }
    // The help list is fetched once per run.
    EXPECT_EQ(server.RequestCount(), 1);
}

// After the geocoding case, which counts the first help-list fetch of the process.
TEST_F(ToolsTabTest, ReprojectionOpensOverTheMainWindowWithoutWaiting)
{
    tab->SetEngine(nullptr);
    // A dialog run with exec would hold the click: the guard ends it and says so.
    bool waited = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            waited = true;
            modal->close();
        }
    });
    guard.start(5000);
    KVRRibbonButton* button = Button("投影转换");
    ASSERT_NE(button, nullptr);
    // Clicked directly, since Click would close the modal dialog before it could be examined.
    button->click();
    guard.stop();
    EXPECT_FALSE(waited);
    const QList<KVRReprojectionDialog*> found = Windows<KVRReprojectionDialog>();
    ASSERT_EQ(found.size(), 1);
    KVRReprojectionDialog* dialog = found.first();
    EXPECT_TRUE(dialog->isVisible());
    // Modal, yet the click has already returned: the dialog blocks the main window without running
    // its own event loop.
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(dialog->parentWidget(), mainWindow.get());
    emit dialog->SignalRecordUserOperation("0218", "01", ".shp");
    EXPECT_EQ(tabRecords, QStringList{"0218"});
    dialog->close();
    RunDeferredDeletes();
    EXPECT_TRUE(Windows<KVRReprojectionDialog>().isEmpty());
}

TEST_F(ToolsTabTest, EachChainageClickAsksForItsOwnLineAndSettings)
{
    QList<bool> guiEnabled;
    QObject::connect(tab.get(), &KVRDataProccessTabWidget::SignalSetGUIEnabled,
                     [&](bool enabled) { guiEnabled << enabled; });
    EXPECT_EQ(Click("桩号生成"), 0);
    // The second picker is opened by calling the slot itself, so that two are open at once and
    // their results could be mixed up.
    tab->ShowTargetPolylineDialog();
    const QList<KVRTargetPolylineSettingDialog*> pickers = Windows<KVRTargetPolylineSettingDialog>();
    ASSERT_EQ(pickers.size(), 2);
    // Each picker that opens sends its own request to disable the interface.
    EXPECT_EQ(guiEnabled, (QList<bool>{false, false}));
    for (KVRTargetPolylineSettingDialog* picker : pickers) {
        EXPECT_EQ(picker->parentWidget(), mainWindow.get());
        EXPECT_EQ(picker->GetEngine(), &engine);
        EXPECT_EQ(picker->GetPolylineDataSource(), 0);
        EXPECT_EQ(picker->GetPromptText(), QString("请选择或者绘制道路中心线"));
        EXPECT_TRUE(picker->isVisible());
        EXPECT_FALSE(picker->isModal());
    }

    // The settings dialogs keep the addresses of these local lines, so they are closed below
    // before the lines go out of scope.
    EKC::EKGeoPolyline3D picked;
    EKC::EKGeoPolyline3D drawn;
    emit pickers[0]->SignalSelectedPolylineResult(&picked, PolylineFromScene);
    emit pickers[1]->SignalSelectedPolylineResult(&drawn, PolylineDrawn);
    const QList<KVRStationNumSettingDialog*> settings = Windows<KVRStationNumSettingDialog>();
    ASSERT_EQ(settings.size(), 2);
    // The order of top-level widgets is not fixed, so line and source are collected as pairs and
    // looked up, which also shows that neither dialog got the other's line.
    QList<std::pair<EKC::EKGeoPolyline3D*, PolylineDataSource>> lines;
    for (KVRStationNumSettingDialog* dialog : settings) {
        EXPECT_EQ(dialog->parentWidget(), mainWindow.get());
        EXPECT_EQ(dialog->GetEngine(), &engine);
        EXPECT_TRUE(dialog->isVisible());
        lines.append({dialog->GetPolyline(), dialog->GetPolylineDataSource()});
        emit dialog->SignalRecordUserOperation("0224", "", "");
    }
    EXPECT_EQ(tabRecords, (QStringList{"0224", "0224"}));
    EXPECT_TRUE(lines.contains({&picked, PolylineFromScene}));
    EXPECT_TRUE(lines.contains({&drawn, PolylineDrawn}));

    // Closing a picker gives the interface back.
    pickers[0]->close();
    // One closed picker adds one "true", although the second picker is still open.
    EXPECT_EQ(guiEnabled, (QList<bool>{false, false, true}));
    for (KVRStationNumSettingDialog* dialog : settings)
        dialog->close();
    pickers[1]->close();
    RunDeferredDeletes();
}
