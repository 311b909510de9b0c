// The dialogs the main window opens for other widgets and how later picks reach them.
#include "startsequencefixture.h"

#include "control/kvroperatefunction.h"
#include "dialog/kvralonglineflydialog.h"
#include "dialog/kvrdatadownloaddialog.h"
#include "dialog/kvroperateinformationdialog.h"
#include "dialog/kvrpropertydialog.h"
#include "ek3dscene.h"
#include "ekfeature.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "ekmemorylayer.h"
#include "ekfeaturerenderer.h"
#include "model/kvrimporttaskinfo.h"
#include "widget/kvrqtreewidgetitem.h"
#include "widget/kvrscenedatatreewidget.h"
#include "widget/kvrtreeitemkinds.h"

#include "dialogprobe.h"
#include "scriptedprompts.h"

#include <QLabel>
#include <QPushButton>

using namespace KVR;

namespace {

// Starts each test from a main window whose start dialog has been dismissed. The tests call the
// window's slots directly and look for the resulting dialogs among its children. Where order
// matters, a test first names a dialog type with WatchVisible. An entry of (false, 0) in
// m_guiEnabled then shows that the interface was switched off while no dialog of that type was
// showing yet.
class DialogSlotsTest : public StartSequenceTest
{
protected:
    void SetUp() override
    {
        StartSequenceTest::SetUp();
        // A fatal failure inside a helper returns from that helper only. The macro makes SetUp
        // return as well, so StartDialog is not used on a window that was not fully built.
        ASSERT_NO_FATAL_FAILURE(BuildToWelcome());
        StartDialog()->done(0);
        // Each emission of SignalGUIEnabled, with the number of dialogs of the kind watched
        // that were visible at that moment.
        QObject::connect(m_window.get(), &KVRMainWindow::SignalGUIEnabled, m_window.get(), [this](bool bEnabled) {
            // Until a test calls WatchVisible the function is empty, and calling an empty
            // std::function throws, so 0 is logged instead.
            m_guiEnabled.append(qMakePair(bEnabled, m_visibleCount ? m_visibleCount() : 0));
        });
    }

    // Looks at direct children of the window only, so a dialog owned by another widget is not
    // counted. A dialog that was closed but not yet deleted is hidden and adds nothing.
    template <class T>
    int VisibleChildren() const
    {
        int count = 0;
        for (T* child : m_window->findChildren<T*>(QString(), Qt::FindDirectChildrenOnly))
            count += child->isVisible() ? 1 : 0;
        return count;
    }

    // Hides the dialog type behind a plain function, so the connection made in SetUp need not know
    // it. A second call replaces the type for later signals and leaves the entries already logged
    // as they are.
    template <class T>
    void WatchVisible()
    {
        m_visibleCount = [this] { return VisibleChildren<T>(); };
    }

    // Expected positions are offsets from the window's own position, so the checks hold wherever
    // the window happens to be placed.
    QPoint Below(int dx, int dy) const { return QPoint(m_window->x() + dx, m_window->y() + dy); }

    std::function<int()> m_visibleCount;
    // Oldest entry first. Tests clear it to look at a single step and read last() for the current
    // state.
    QList<QPair<bool, int>> m_guiEnabled;
};

// Callers pass a newly allocated geometry and leave its deletion to the feature. nullptr makes a
// feature without a shape.
std::unique_ptr<EKC::EKFeature> FeatureWith(EKC::EKGeometry* geometry)
{
    std::unique_ptr<EKC::EKFeature> feature(new EKC::EKFeature());
    feature->SetGeometryDirectly(geometry);
    return feature;
}

} // namespace

// Separates the two ways the window lets go of an earlier property dialog: one that is still open
// is destroyed when the next opens, one that has been accepted stays alive beside the next.
TEST_F(DialogSlotsTest, APropertyDialogReplacesTheOpenOneAndOpensBelowTheWindowTop)
{
    KVRSceneDataTreeWidget* tree = m_window->GetSceneDataTreeWidget();
    WatchVisible<KVRPropertyDialog>();
    // Starting from a mode other than 0 lets the check below show that opening the dialog resets
    // it.
    m_window->GetEngine()->toolMode = 3;
    m_window->ShowPropertyDialog(tree, PropertyNewLine);
    // QPointer becomes null when the dialog is destroyed, which is what the check after the second
    // call relies on.
    QPointer<KVRPropertyDialog> first = m_window->findChild<KVRPropertyDialog*>();
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(0, m_window->GetEngine()->toolMode);
    // Drops the entries of the first opening, so the list compared below belongs to the second one
    // alone.
    m_guiEnabled.clear();

    m_window->ShowPropertyDialog(tree, PropertyNewLine);
    // The test runs no queued deletions between the two calls, so the old dialog has to be gone by
    // the time the slot returns.
    EXPECT_TRUE(first.isNull());
    const QList<KVRPropertyDialog*> dialogs = m_window->findChildren<KVRPropertyDialog*>();
    ASSERT_EQ(1, dialogs.size());
    QPointer<KVRPropertyDialog> second = dialogs[0];
    EXPECT_TRUE(second->isVisible());
    EXPECT_FALSE(second->isModal());
    EXPECT_EQ(Below(0, 150), second->pos());
    EXPECT_EQ(PropertyNewLine, second->GetShowType());
    EXPECT_EQ(m_window->GetRenderWidget(), second->GetRenderWidget());
    // The rest of the interface was switched off before the dialog showed.
    EXPECT_EQ((QList<QPair<bool, int>>{qMakePair(false, 0)}), m_guiEnabled);

    // The dialog reaches the window's signals.
    QList<QString> records;
    QObject::connect(m_window.get(), &KVRMainWindow::SignalRecordUserOperation, m_window.get(),
                     [&records](QString code, QString, QString) { records << code; });
    // Emitted on the dialog but observed on the window: the code must arrive in records, and the
    // true from the next line must become the last entry of m_guiEnabled.
    emit second->SignalRecordUserOperation("0101", "", "");
    emit second->SignalSetGUIEnabled(true);
    EXPECT_EQ(QList<QString>{"0101"}, records);
    EXPECT_TRUE(m_guiEnabled.last().first);

    // Once finished it is only forgotten: the next one leaves it alone.
    second->accept();
    m_window->SlotShowModelMarkerPropertyDialog(tree, PropertyNewMarkerAtPoint, EKC::EKPoint3d(116.3, 39.9, 10.0), true);
    EXPECT_FALSE(second.isNull());
    KVRPropertyDialog* marker = nullptr;
    // The accepted dialog is still a child of the window, so findChild could return either one.
    // The loop keeps the one that is not second.
    for (KVRPropertyDialog* dialog : m_window->findChildren<KVRPropertyDialog*>())
        if (dialog != second)
            marker = dialog;
    ASSERT_NE(nullptr, marker);
    EXPECT_EQ(PropertyNewMarkerAtPoint, marker->GetShowType());
    EXPECT_DOUBLE_EQ(116.3, marker->GetMarkerPoint().x);
    EXPECT_TRUE(marker->IsAltitudeMode());
}

// Three paths are dropped, yet one dialog opens and it carries the first path. The disconnect at
// the end returns true only if it removed an existing connection, so it serves as the check that
// the cancel signal was wired to the tree.
TEST_F(DialogSlotsTest, DroppedModelsOpenOnePropertyDialogForTheFirstFile)
{
    m_window->SlotAddDragDropModel({"/data/a.osgb", "/data/b.osgb", "/data/c.osgb"}, EKC::EKPoint2i(400, 300));
    const QList<KVRPropertyDialog*> dialogs = m_window->findChildren<KVRPropertyDialog*>();
    ASSERT_EQ(1, dialogs.size());
    EXPECT_EQ(PropertyDroppedModel, dialogs[0]->GetShowType());
    EXPECT_EQ(QString("/data/a.osgb"), dialogs[0]->GetModelFile());
    EXPECT_FALSE(dialogs[0]->IsAltitudeMode());
    EXPECT_TRUE(dialogs[0]->isVisible());
    // The cancel reaches the tree through a signature connection.
    EXPECT_TRUE(QObject::disconnect(dialogs[0], SIGNAL(SignalCancelFeature()), m_window->GetSceneDataTreeWidget(),
                                    SLOT(SlotCancelItem())));
}

// Goes through the states in which a double click acts or does nothing: no dialog, an edit dialog
// in tool mode 1 and then 2, an open guide, and no guide again.
TEST_F(DialogSlotsTest, DoubleClickClosesAnOpenGuideOrEditDialogAndAsksForTheProperties)
{
    QStringList emitted;
    KVRMainWindow* window = m_window.get();
    // The three handlers append to one list, so comparing it checks the order of the signals as
    // well as their presence.
    QObject::connect(window, &KVRMainWindow::SignalSetCurrentItemByFeature, window, [&](EKFeature*) { emitted << "item"; });
    QObject::connect(window, &KVRMainWindow::SignalShowPropertyDialog, window, [&](EKFeature*) { emitted << "property"; });
    QObject::connect(window, &KVRMainWindow::SignalSetCurrentFeatureHighLight, window,
                     [&](EKFeature*) { emitted << "highlight"; });
    std::unique_ptr<EKC::EKFeature> feature = FeatureWith(nullptr);

    window->SlotShowPropertyDialogForDblClk(feature.get());
    EXPECT_TRUE(emitted.isEmpty());

    // An edit dialog counts only in tool mode 2; its name is compared without case.
    auto* edit = new QDialog(window);
    // A bare QDialog is enough here, because the window recognises the edit dialog by its object
    // name and not by its class.
    edit->setObjectName("editobjectdialog");
    edit->show();
    window->GetEngine()->toolMode = 1;
    window->SlotShowPropertyDialogForDblClk(feature.get());
    EXPECT_TRUE(emitted.isEmpty());
    EXPECT_TRUE(edit->isVisible());
    window->GetEngine()->toolMode = 2;
    window->SlotShowPropertyDialogForDblClk(feature.get());
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ((QStringList{"item", "property", "highlight"}), emitted);
    // Deleted by hand so that the guide part starts with no edit dialog left among the window's
    // children.
    delete edit;

    // A guide dialog of an analysis operation.
    emitted.clear();
    // Leaves tool mode 2, so the rule for edit dialogs cannot account for what the guide part
    // shows.
    window->GetEngine()->toolMode = 0;
    WatchVisible<KVROperateInformationDialog>();
    window->SlotShowOperateDialog(OperateViewArea);
    QPointer<KVROperateInformationDialog> guide = window->findChild<KVROperateInformationDialog*>();
    ASSERT_FALSE(guide.isNull());
    EXPECT_EQ(QString("OperateInfomationDialog"), guide->objectName());
    EXPECT_TRUE(guide->isVisible());
    EXPECT_EQ(Below(150, 150), guide->pos());
    // The dispatcher is a separate child of the window that remembers the operation and the
    // engine, and holds a pointer to the guide.
    KVROperateFunction* dispatcher = window->findChild<KVROperateFunction*>();
    ASSERT_NE(nullptr, dispatcher);
    EXPECT_EQ(OperateViewArea, dispatcher->GetOperateType());
    EXPECT_EQ(window->GetEngine(), dispatcher->GetEngine());

    // A pick in a measuring action marks the guide.
    window->GetEngine()->window->SetAction(EKC::EKEA_VIEW_ENVELOPE);
    window->SlotSelectObject(EKC::EKPoint2i(10, 10));
    EXPECT_TRUE(guide->IsMeasuring());
    // Ends the measuring action, so the double click below meets an open guide and no action in
    // progress.
    window->GetEngine()->window->SetAction(EKC::EKEA_NONE);

    window->SlotShowPropertyDialogForDblClk(feature.get());
    EXPECT_EQ((QStringList{"item", "property", "highlight"}), emitted);
    // The closed guide may still be waiting for its deletion, so queued deletions are run before
    // the pointer is checked.
    RunDeferredDeletes();
    EXPECT_TRUE(guide.isNull());
    // The dispatcher outlives the guide. If its pointer were not cleared, a later use would reach
    // a deleted dialog.
    EXPECT_EQ(nullptr, dispatcher->m_pOperateInformationDialog);

    // With the guide gone a double click finds nothing to close.
    emitted.clear();
    window->SlotShowPropertyDialogForDblClk(feature.get());
    EXPECT_TRUE(emitted.isEmpty());
}

// A dialog needs both an item of the line kind and a feature attached to it. The layer item
// carries the very same line feature as the last case and still opens nothing.
TEST_F(DialogSlotsTest, FlyAlongLineOnlyForALineItem)
{
    KVRSceneDataTreeWidget* tree = m_window->GetSceneDataTreeWidget();
    // Polygon and polyline are built from the same three points, so the coordinates cannot be what
    // makes the cases differ.
    const EKC::EKPoint3d points[] = {{116.0, 39.0, 0.0}, {116.5, 39.5, 0.0}, {117.0, 39.2, 0.0}};
    auto* polygon = new EKC::EKGeoPolygon3D();
    polygon->Make(points, 3);
    // Kept as a raw pointer beside the feature that owns it, because the address is compared with
    // the dialog's line further down.
    auto* polyline = new EKC::EKGeoPolyline3D();
    polyline->Make(points, 3);
    std::unique_ptr<EKC::EKFeature> area = FeatureWith(polygon);
    std::unique_ptr<EKC::EKFeature> line = FeatureWith(polyline);

    struct Case
    {
        const char* name;
        int kind;
        EKC::EKFeature* feature;
        bool opens;
    };
    // The case that opens a dialog has to stay last. The loop counts all fly dialogs on the
    // window, so one left from an earlier case would break a later expected count of 0.
    const Case cases[] = {
        {"polygon item", KVRIK_POLYGON, area.get(), false},
        {"item without an engine object", KVRIK_POLYLINE, nullptr, false},
        {"layer item holding a line is no feature item", KVRIK_FEATURE_LAYER, line.get(), false},
        {"polyline item", KVRIK_POLYLINE, line.get(), true},
    };
    WatchVisible<KVRAlongLineFlyDialog>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With an empty log at the start of each case, a refused action must leave it empty: the
        // interface is not switched off for nothing.
        m_guiEnabled.clear();
        auto* item = new KVRQTreeWidgetItem();
        item->SetType(c.kind);
        item->SetData(c.feature);
        tree->addTopLevelItem(item);
        tree->setCurrentItem(item);
        m_window->SlotFlyAlongLineAction();
        const QList<KVRAlongLineFlyDialog*> dialogs = m_window->findChildren<KVRAlongLineFlyDialog*>();
        ASSERT_EQ(c.opens ? 1 : 0, dialogs.size());
        if (!c.opens) {
            EXPECT_TRUE(m_guiEnabled.isEmpty());
            continue;
        }
        EXPECT_TRUE(dialogs[0]->isVisible());
        EXPECT_EQ((QList<QPair<bool, int>>{qMakePair(false, 0)}), m_guiEnabled);
        EXPECT_EQ(m_window->GetEngine(), dialogs[0]->GetEngine());
        // The dialog flies along its own copy of the line.
        ASSERT_NE(nullptr, dialogs[0]->GetFlyLine());
        // The cast to the geometry base class compares plain addresses. Different addresses
        // together with the point count of 3 show a copy and not the feature's own line.
        EXPECT_NE(static_cast<const EKC::EKGeometry*>(polyline), dialogs[0]->GetFlyLine());
        EXPECT_EQ(3, dialogs[0]->GetFlyLine()->GetSubPntCount(0));
    }
    // The items hold bare pointers to features owned by the unique_ptrs above, so they are removed
    // while those features still exist.
    tree->clear();
}

// Opened from the scene tree there is no dispatcher: the window makes one for the next pick.
TEST_F(DialogSlotsTest, ChoosingAnotherLineFromATreeOpenedFlyDialogOpensANewOne)
{
    KVRSceneDataTreeWidget* tree = m_window->GetSceneDataTreeWidget();
    EKC::EKGlobe3DScene* scene = m_window->GetEngine()->scene;
    const EKC::EKPoint3d points[] = {{116.0, 39.0, 0.0}, {116.5, 39.5, 0.0}, {117.0, 39.2, 0.0}};
    auto* polyline = new EKC::EKGeoPolyline3D();
    polyline->Make(points, 3);
    std::unique_ptr<EKC::EKFeature> line = FeatureWith(polyline);
    auto* item = new KVRQTreeWidgetItem();
    item->SetType(KVRIK_POLYLINE);
    item->SetData(line.get());
    tree->addTopLevelItem(item);
    tree->setCurrentItem(item);
    m_window->SlotFlyAlongLineAction();
    QPointer<KVRAlongLineFlyDialog> first = m_window->findChild<KVRAlongLineFlyDialog*>();
    ASSERT_FALSE(first.isNull());
    first->GetChooseLineButton()->click();
    // Runs the queued deletions at once, without going back to an event loop, so the next line can
    // tell whether the button got rid of the dialog.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());

    auto* other = new EKC::EKGeoPolyline3D();
    // Takes only the first two of the three points. The count of 2 and the name "second" then tell
    // this line from the first one, which has 3 points.
    other->Make(points, 2);
    other->SetName("second");
    auto* feature = new EKC::EKFeature();
    feature->SetGeometryDirectly(other);
    ASSERT_TRUE(scene->GetMemoryLayer()->AddFeature(feature));
    // The scene's selection takes a renderer and not a feature, so the feature must be in the
    // memory layer before its renderer can be looked up.
    scene->SetSelectedObject(scene->GetMemoryLayer()->FindRenderer(feature));
    // Plays the part of the user's click on the second line; what was picked is already set as the
    // scene's selection.
    m_window->SlotSelectObject(EKC::EKPoint2i(400, 300));

    const QList<KVRAlongLineFlyDialog*> dialogs = m_window->findChildren<KVRAlongLineFlyDialog*>();
    ASSERT_EQ(1, dialogs.size());
    EXPECT_TRUE(dialogs[0]->isVisible());
    EXPECT_EQ(QSize(350, 200), dialogs[0]->size());
    EXPECT_EQ(QStringLiteral("second"), dialogs[0]->GetChosenLineName()->text());
    ASSERT_NE(nullptr, dialogs[0]->GetFlyLine());
    EXPECT_EQ(2, dialogs[0]->GetFlyLine()->GetSubPntCount(0));
    dialogs[0]->close();
    scene->SetSelectedObject(nullptr);
    tree->clear();
}

// Follows the dialog through its life: opening it for terrain puts the view into rectangle
// drawing, picks made meanwhile create dispatchers that know the dialog, and picks after closing
// do not. The imagery download then goes through the same slot without touching the view.
TEST_F(DialogSlotsTest, TerrainDownloadWithoutAreaStartsARectangleAndPicksGoToIt)
{
    KVREngine* engine = m_window->GetEngine();
    // The dialog keeps the address and not a copy, as the comparison with &task below shows.
    KVRImportTaskInfo task;
    task.bImported = false;
    WatchVisible<KVRDataDownLoadDialog>();
    m_window->SlotShowDataDownLoadDialog(OperateTerrainDownload, &task);

    EXPECT_EQ(EKC::EKEA_TRACK_RECT, engine->window->GetAction());
    EXPECT_EQ(2, engine->pendingDrawKind);
    EXPECT_EQ(2, engine->toolMode);
    QPointer<KVRDataDownLoadDialog> dialog = m_window->findChild<KVRDataDownLoadDialog*>();
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(QString::fromUtf8("地形下载"), dialog->windowTitle());
    EXPECT_EQ(2, dialog->m_nDownloadType);
    EXPECT_EQ(QString::fromUtf8("谷歌地形"), dialog->GetSourceText());
    EXPECT_EQ(&task, dialog->GetImportTaskInfo());
    EXPECT_EQ(engine, dialog->GetEngine());
    EXPECT_EQ(Below(150, 150), dialog->pos());
    EXPECT_EQ(QSize(545, 560), dialog->size());
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    // Window types share bits, Qt::Drawer being Qt::Sheet and Qt::Dialog combined. The masked
    // value is therefore compared as a whole, since a test for a single flag would match other
    // types too.
    EXPECT_EQ(Qt::Drawer, dialog->windowFlags() & Qt::WindowType_Mask);
    EXPECT_EQ((QList<QPair<bool, int>>{qMakePair(false, 0)}), m_guiEnabled);

    // While it is open every pick builds a dispatcher that knows it.
    const int before = m_window->findChildren<KVROperateFunction*>().size();
    m_window->SlotSelectObject(EKC::EKPoint2i(5, 5));
    m_window->SlotDrawRectObject(EKC::EKPoint2i(5, 5));
    const QList<KVROperateFunction*> dispatchers = m_window->findChildren<KVROperateFunction*>();
    // One dispatcher comes from the pick and one from the rectangle. Earlier ones stay on as
    // children of the window, which is why the count is taken relative to before.
    ASSERT_EQ(before + 2, dispatchers.size());
    // New children go to the end of the parent's list, so last() is the dispatcher made by the
    // rectangle call.
    EXPECT_EQ(dialog.data(), dispatchers.last()->GetDataDownLoadDialog());

    // Closed, it lets go: picks make no more dispatchers.
    dialog->close();
    m_window->SlotSelectObject(EKC::EKPoint2i(5, 5));
    EXPECT_EQ(before + 2, m_window->findChildren<KVROperateFunction*>().size());
    EXPECT_TRUE(m_guiEnabled.last().first);

    // An imagery download leaves the 3D view alone and keeps its own type.
    engine->window->SetAction(EKC::EKEA_NONE);
    // Both values left by the terrain part are reset first, so finding them unchanged afterwards
    // shows that the imagery download sets neither.
    engine->toolMode = 0;
    m_window->SlotShowDataDownLoadDialog(OperateDataDownload, nullptr);
    EXPECT_EQ(EKC::EKEA_NONE, engine->window->GetAction());
    EXPECT_EQ(0, engine->toolMode);
    KVRDataDownLoadDialog* imagery = nullptr;
    // The closed terrain dialog may still be a child of the window, so it has to be skipped to
    // find the new one.
    for (KVRDataDownLoadDialog* d : m_window->findChildren<KVRDataDownLoadDialog*>())
        if (d != dialog)
            imagery = d;
    ASSERT_NE(nullptr, imagery);
    EXPECT_EQ(1, imagery->m_nDownloadType);
    EXPECT_NE(QString::fromUtf8("地形下载"), imagery->windowTitle());
    EXPECT_EQ(nullptr, imagery->GetImportTaskInfo());
}

// Takes a drawn rectangle through the window into the terrain dialog, starts the download, and
// then closes the dialog while the download is running.
TEST_F(DialogSlotsTest, DrawnRectangleBecomesTheTerrainRangeAndTheDownloadIsRecorded)
{
    // Every bag is missing on the fixture's server.
    SetService("OnlineMaps/GoogleEarthServer", m_server.BaseUrl());
    KVRImportTaskInfo task;
    m_window->SlotShowDataDownLoadDialog(OperateTerrainDownload, &task);
    QPointer<KVRDataDownLoadDialog> dialog = m_window->findChild<KVRDataDownLoadDialog*>();
    ASSERT_FALSE(dialog.isNull());

    // Four corners need five points, because the ring is closed by repeating the first one.
    const EKC::EKPoint3d corners[] = {{116.0, 39.0, 0.0}, {116.5, 39.0, 0.0}, {116.5, 39.5, 0.0}, {116.0, 39.5, 0.0}, {116.0, 39.0, 0.0}};
    auto rectangle = std::make_unique<EKC::EKGeoPolygon3D>();
    rectangle->Make(corners, 5);
    // The shape goes in first and the pick follows; the dialog's area is checked after both. The
    // rectangle stays owned by the test, which passes it in again once the dialog is closed.
    m_window->SlotTrackRectAdded(rectangle.get());
    m_window->SlotDrawRectObject(EKC::EKPoint2i(5, 5));
    ASSERT_NE(nullptr, dialog->GetDownloadArea());
    const QStringList labels = LabelTexts(dialog);
    // The rectangle runs from 116 to 116.5 and from 39 to 39.5. The labels drop trailing zeros, so
    // 116.0 has to appear as "116".
    for (const char* bound : {"116.5", "116", "39.5", "39"})
        EXPECT_TRUE(labels.contains(bound)) << bound;
    EXPECT_EQ(EKC::EKEA_NONE, m_window->GetEngine()->window->GetAction());

    QList<QStringList> records;
    QObject::connect(m_window.get(), &KVRMainWindow::SignalRecordUserOperation, m_window.get(),
                     [&records](QString code, QString status, QString target) { records << QStringList{code, status, target}; });
    emit FindButton(dialog, QStringLiteral("开始下载"))->released();
    // The last four numbers agree with 2^10 = 1024 cells over 360 degrees on both axes, counted
    // from -180 and rounded down. (116 + 180) * 1024 / 360 is 841.96, giving 841, and 116.5 gives
    // 843. In the same way 39 comes to 622.93, giving 622, and 39.5 gives 624.
    EXPECT_EQ((QList<QStringList>{{"0077", "", QString::fromUtf8("10;谷歌地形.zrc;841 843 622 624")}}), records);

    // Has to exist before close(), which asks for confirmation during a running download. The
    // scripted answer is the choice to leave anyway, so the close goes through without a user.
    ScriptedPrompts prompts([](const KVRPromptRequest&) { return QVariant(QStringLiteral("继续退出")); });
    dialog->close();
    EXPECT_EQ(QStringList{QStringLiteral("当前正在下载数据，确定退出？")}, prompts.Texts());
    // Gone from the window: a later rectangle reaches no dialog.
    const int dispatchers = m_window->findChildren<KVROperateFunction*>().size();
    m_window->SlotTrackRectAdded(rectangle.get());
    m_window->SlotDrawRectObject(EKC::EKPoint2i(5, 5));
    // An open download dialog would have added dispatchers for these calls. The unchanged count
    // shows that the window forgot the dialog on closing, before the queued deletions run below.
    EXPECT_EQ(dispatchers, m_window->findChildren<KVROperateFunction*>().size());
    RunDeferredDeletes();
    EXPECT_TRUE(dialog.isNull());
}
