// The connections the window makes once the engine has started, row by row: each exists
// exactly once, in the form (member function or signature) the other parts disconnect it with.
#include "dialog/kvrpaintscenedialog.h"
#include "dialog/kvrtargetpolylinesettingdialog.h"
#include "ekfeature.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "model/kvrimporttaskinfo.h"
#include "engine/kvrengine.h"
#include "widget/kvranalysistabwidget.h"
#include "widget/kvrdatadownloadtabwidget.h"
#include "widget/kvrdataproccesstabwidget.h"
#include "widget/kvrlayersearchwidget.h"
#include "widget/kvrleftcontrolwidget.h"
#include "widget/kvrrenderwidget.h"
#include "widget/kvrribboncontrolwidget.h"
#include "widget/kvrscenedatatreewidget.h"
#include "widget/kvrscenetreecontextmenu.h"
#include "widget/kvrvivov3atabwidget.h"
#include "widget/kvrsearchpannel.h"
#include "window/kvrmainwindow.h"

#include "mainwindowfixture.h"
#include "qtmessagerecorder.h"

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <functional>
#include <iterator>
#include <vector>

using namespace KVR;

namespace {

// QObject::receivers is protected; a member pointer taken through a subclass reaches it.
struct ReceiverCount : QObject
{
    // Counts the connections on a signal of the given sender, and the counts in this document rest
    // on it. It takes the signal as text because QObject::receivers looks signals up by signature.
    static int Of(const QObject* sender, const char* signal)
    {
        // The access check is made on the class named in the expression, ReceiverCount, while the
        // resulting pointer has type int (QObject::*)(const char*) const. That is why it can then
        // be applied to a sender that has nothing to do with ReceiverCount.
        int (QObject::*receivers)(const char*) const = &ReceiverCount::receivers;
        // The result covers every receiver of the signal, not just the one a row names, and a
        // connection made twice counts twice. Callers therefore compare counts from before and
        // after a step instead of expecting a fixed value.
        return (sender->*receivers)(signal);
    }
};

// One connection: its sender and signal (as text, for counting) and how the code that owns the
// connection takes it down again.
struct Row
{
    // Shown in the trace when a check fails, and used as the key that kDrawRows selects by, so
    // renumbering a row means changing that list too.
    int number;
    QObject* sender;
    // Text from the SIGNAL() macro. Qt normalizes it before the lookup, so the stray blanks in row
    // 38 do no harm, but a wrong parameter type would match no signal.
    const char* signal;
    // Returns whether at least one matching connection was removed. Calling it is both a question
    // and a change: afterwards the window no longer has that connection.
    std::function<bool()> disconnect;
};

// Builds the take-down for a connection made with member pointers. Qt does not match the two forms
// with each other: a connection made with SIGNAL()/SLOT() text stays in place under this call,
// which then returns false. A row must therefore use the form its connection was made with.
template <typename Sender, typename Signal, typename Receiver, typename Slot>
std::function<bool()> Member(Sender* sender, Signal signal, Receiver* receiver, Slot slot)
{
    // Captures by value, since the returned function is called long after the parameters are gone.
    // Only pointers are copied, so it may not be called once the window's objects are destroyed.
    return [=] { return QObject::disconnect(sender, signal, receiver, slot); };
}

// Builds the take-down for a connection made with SIGNAL()/SLOT() text. The method may itself be a
// signal, as in row 34, where the tree's signal is passed on as a signal of the window.
std::function<bool()> Text(QObject* sender, const char* signal, QObject* receiver, const char* method)
{
    // This copies the two text pointers and not the characters, which works because the macros
    // yield string literals that live as long as the program.
    return [=] { return QObject::disconnect(sender, signal, receiver, method); };
}

// Describes the window's wiring as data, so that the tests can check all of it or just the rows
// they pick. The checks take connections down as they go, so a test that has run them is left with
// a window that no longer reacts to those signals.
class MainWindowWiringTest : public MainWindowFixture
{
protected:
    // Every row of the wiring.
    std::vector<Row> Rows()
    {
        // The rows hold raw pointers read from the live window, including its engine, so this runs
        // after BuildAndWaitForEngine(). Each call builds a fresh table and changes no connection;
        // only calling a row's disconnect does.
        KVRMainWindow* w = m_window.get();
        KVRRenderWidget* r = w->GetRenderWidget();
        KVRRibbonControlWidget* ribbon = w->GetRibbonControlWidget();
        KVRSceneDataTreeWidget* tree = w->GetSceneDataTreeWidget();
        KVRSearchPannel* search = w->GetLeftControlWidget()->GetSearchPannel();
        // A reference to the window's own menu, because the rows need the very actions that were
        // connected; actions of another menu object would have no such receivers.
        KVRGlobeContextMenu& menu = w->GetGlobeContextMenu();
        KVRSceneTreeContextMenu* treeMenu = tree->GetSceneTreeContextMenu();
        using W = KVRMainWindow;
        using R = KVRRenderWidget;
        using T = KVRSceneDataTreeWidget;
        using B = KVRRibbonControlWidget;
        // Each row gives the signal twice: as text for counting and inside the take-down for
        // matching. Rows 20 and 34 forward to a signal of the window instead of calling a slot.
        // Row 22 picks its overload explicitly because SlotShowFeatureProperty also exists without
        // a parameter, the form row 44 uses. Some slots have several sources, such as
        // SlotRecordUserOperation in rows 21, 29 and 39, so a row is identified by sender, signal
        // and receiver together.
        return {
            {1, r, SIGNAL(SignalHudButtonClicked(EKString)),
             Member(r, &R::SignalHudButtonClicked, w, &W::SlotRenderWidgetHudButtonClicked)},
            {2, r, SIGNAL(SignalTrackPolygonAdded(EKGeoPolygon3D*)),
             Member(r, &R::SignalTrackPolygonAdded, w, &W::SlotTrackPolygonAdded)},
            {3, r, SIGNAL(SignalTrackPolylineAdded(EKGeoPolyline3D*)),
             Member(r, &R::SignalTrackPolylineAdded, w, &W::SlotTrackPolylineAdded)},
            {4, r, SIGNAL(SignalTrackRectAdded(EKGeoPolygon3D*)),
             Member(r, &R::SignalTrackRectAdded, w, &W::SlotTrackRectAdded)},
            {5, r, SIGNAL(SignalFeatureMouseClick(EKFeature*,EKPoint2i,EKVec3d)),
             Member(r, &R::SignalFeatureMouseClick, w, &W::SlotFeatureMouseClick)},
            {6, r, SIGNAL(SignalAddDragDropModel(QStringList,EKPoint2i)),
             Member(r, &R::SignalAddDragDropModel, w, &W::SlotAddDragDropModel)},
            {7, r, SIGNAL(SignalSelectObject(EKPoint2i)), Member(r, &R::SignalSelectObject, w, &W::SlotSelectObject)},
            {8, r, SIGNAL(SignalDrawRect(EKPoint2i)), Member(r, &R::SignalDrawRect, w, &W::SlotDrawRectObject)},
            {9, r, SIGNAL(SignalDrawPolygon(EKPoint2i)), Member(r, &R::SignalDrawPolygon, w, &W::SlotDrawPolygonObject)},
            {10, r, SIGNAL(SignalShowPropertyDialogForDblClk(EKC::EKFeature*)),
             Member(r, &R::SignalShowPropertyDialogForDblClk, w, &W::SlotShowPropertyDialogForDblClk)},
            {11, r, SIGNAL(SignalFlyToDefaultPoint()),
             Member(r, &R::SignalFlyToDefaultPoint, w->GetEngine(), &KVREngine::SlotFlyToDefaultPoint)},
            {12, r, SIGNAL(SignalCtrlCombineKeyPress(Qt::Key)),
             Member(r, &R::SignalCtrlCombineKeyPress, w, &W::SlotCtrlCombineShortCutKey)},
            {13, r, SIGNAL(SignalDeleteFeature()), Member(r, &R::SignalDeleteFeature, w, &W::SlotDeleteSelectFeature)},
            {14, r, SIGNAL(SignalHighLightRender()), Member(r, &R::SignalHighLightRender, w, &W::SlotHighLightDragArea)},
            {15, r, SIGNAL(SignalDestroyHighLight()),
             Member(r, &R::SignalDestroyHighLight, w, &W::SlotDestroyHighLightDragArea)},
            {16, r, SIGNAL(SignalCancelFullScreen(QKeyEvent*)),
             Member(r, &R::SignalCancelFullScreen, w, &W::SlotCancelFullScreen)},
            {17, r, SIGNAL(SignalShowRightMenu(EKPoint2i)), Member(r, &R::SignalShowRightMenu, w, &W::SlotShowRightMenu)},
            {18, ribbon, SIGNAL(SignalShowOperateDialog(KVROperateDialogType)),
             Member(ribbon, &B::SignalShowOperateDialog, w, &W::SlotShowOperateDialog)},
            {19, ribbon, SIGNAL(SignalShowDataDownLoadDialog(KVROperateDialogType,KVRImportTaskInfo*)),
             Member(ribbon, &B::SignalShowDataDownLoadDialog, w, &W::SlotShowDataDownLoadDialog)},
            {20, ribbon, SIGNAL(SignalSetGUIEnabled(bool)), Member(ribbon, &B::SignalSetGUIEnabled, w, &W::SignalGUIEnabled)},
            {21, ribbon, SIGNAL(SignalRecordUserOperation(QString,QString,QString)),
             Member(ribbon, &B::SignalRecordUserOperation, w, &W::SlotRecordUserOperation)},
            {22, w, SIGNAL(SignalShowPropertyDialog(EKC::EKFeature*)),
             Member(w, &W::SignalShowPropertyDialog, tree, QOverload<EKC::EKFeature*>::of(&T::SlotShowFeatureProperty))},
            {23, w, SIGNAL(SignalCtrlCombineKeyPress(Qt::Key)),
             Text(w, SIGNAL(SignalCtrlCombineKeyPress(Qt::Key)), w, SLOT(SlotCtrlCombineShortCutKey(Qt::Key)))},
            {24, w, SIGNAL(SignalToolbarShortCut(EKString)),
             Text(w, SIGNAL(SignalToolbarShortCut(EKString)), w, SLOT(SlotRenderWidgetHudButtonClicked(EKString)))},
            {25, w, SIGNAL(SignalDeleteSelectFeature(EKC::EKFeature*)),
             Text(w, SIGNAL(SignalDeleteSelectFeature(EKC::EKFeature*)), tree, SLOT(SlotDeleteItemByFeature(EKC::EKFeature*)))},
            {26, w, SIGNAL(SignalSetSelectFeature(EKC::EKFeature*)),
             Text(w, SIGNAL(SignalSetSelectFeature(EKC::EKFeature*)), tree, SLOT(SlotSetSelectFeature(EKC::EKFeature*)))},
            {27, w, SIGNAL(SignalSetCurrentItemByFeature(EKC::EKFeature*)),
             Text(w, SIGNAL(SignalSetCurrentItemByFeature(EKC::EKFeature*)), tree,
                  SLOT(SlotSetCurrentItemByFeature(EKC::EKFeature*)))},
            {28, w, SIGNAL(SignalSetCurrentFeatureHighLight(EKC::EKFeature*)),
             Text(w, SIGNAL(SignalSetCurrentFeatureHighLight(EKC::EKFeature*)), tree,
                  SLOT(SlotSetCurrentFeatureHighLight(EKC::EKFeature*)))},
            {29, w, SIGNAL(SignalRecordUserOperation(QString,QString,QString)),
             Member(w, &W::SignalRecordUserOperation, w, &W::SlotRecordUserOperation)},
            {30, tree, SIGNAL(SignalShowProperty(KVRSceneDataTreeWidget*,KVRPropertyDialogType)),
             Text(tree, SIGNAL(SignalShowProperty(KVRSceneDataTreeWidget*,KVRPropertyDialogType)), w,
                  SLOT(ShowPropertyDialog(KVRSceneDataTreeWidget*,KVRPropertyDialogType)))},
            {31, tree, SIGNAL(SignalShowPointCloudDialog()),
             Text(tree, SIGNAL(SignalShowPointCloudDialog()), tree, SLOT(SlotShowPointCloudDialog()))},
            {32, treeMenu->GetFlyAlongLineAction(), SIGNAL(triggered()),
             Text(treeMenu->GetFlyAlongLineAction(), SIGNAL(triggered()), w, SLOT(SlotFlyAlongLineAction()))},
            {33, treeMenu->GetAddMarkerAction(), SIGNAL(triggered()),
             Text(treeMenu->GetAddMarkerAction(), SIGNAL(triggered()), ribbon->m_pVivov3ATabWidget,
                  SLOT(SlotShowAddMarkerDialog()))},
            {34, tree, SIGNAL(SignalSetGUIEnabled(bool)),
             Text(tree, SIGNAL(SignalSetGUIEnabled(bool)), w, SIGNAL(SignalGUIEnabled(bool)))},
            {35, tree, SIGNAL(SignalRemoveRightActions(bool)),
             Text(tree, SIGNAL(SignalRemoveRightActions(bool)), w, SLOT(SlotRemoveRightActions(bool)))},
            {36, tree, SIGNAL(SignalUpdateHighLightFeature(EKFeature*)),
             Member(tree, &T::SignalUpdateHighLightFeature, w, &W::SlotUpdateHighLightFeature)},
            {37, tree, SIGNAL(SignalShowModelMarkerProperty(KVRSceneDataTreeWidget*,KVRPropertyDialogType,EKC::EKPoint3d,bool)),
             Text(tree, SIGNAL(SignalShowModelMarkerProperty(KVRSceneDataTreeWidget*,KVRPropertyDialogType,EKC::EKPoint3d,bool)),
                  w, SLOT(SlotShowModelMarkerPropertyDialog(KVRSceneDataTreeWidget*,KVRPropertyDialogType,EKC::EKPoint3d,bool)))},
            {38, tree, SIGNAL(SignalShowRectangleProperty(KVRSceneDataTreeWidget* ,KVRPropertyDialogType ,EKC::EKGeoPolygon3D*)),
             Text(tree, SIGNAL(SignalShowRectangleProperty(KVRSceneDataTreeWidget* ,KVRPropertyDialogType ,EKC::EKGeoPolygon3D*)),
                  w, SLOT(SlotShowModelRectanglePropertyDialog(KVRSceneDataTreeWidget* ,KVRPropertyDialogType ,EKC::EKGeoPolygon3D*)))},
            {39, tree, SIGNAL(SignalRecordUserOperation(QString,QString,QString)),
             Member(tree, &T::SignalRecordUserOperation, w, &W::SlotRecordUserOperation)},
            {40, search->GetLayerSearchWidget(), SIGNAL(SignalTreeItemSynByItemCheckedChanged(QTreeWidgetItem*)),
             Text(search->GetLayerSearchWidget(), SIGNAL(SignalTreeItemSynByItemCheckedChanged(QTreeWidgetItem*)), tree,
                  SLOT(SlotTreeItemSynByItemCheckedChanged(QTreeWidgetItem*)))},
            {41, menu.copy, SIGNAL(triggered()), Text(menu.copy, SIGNAL(triggered()), tree, SLOT(SlotCopyItem()))},
            {42, menu.copyCoordinates, SIGNAL(triggered()),
             Text(menu.copyCoordinates, SIGNAL(triggered()), w, SLOT(SlotCopyLocationToClipboard()))},
            {43, menu.cut, SIGNAL(triggered()), Text(menu.cut, SIGNAL(triggered()), tree, SLOT(SlotCutItem()))},
            {44, menu.properties, SIGNAL(triggered()),
             Text(menu.properties, SIGNAL(triggered()), tree, SLOT(SlotShowFeatureProperty()))},
            {45, menu.saveAs, SIGNAL(triggered()), Text(menu.saveAs, SIGNAL(triggered()), tree, SLOT(SlotSaveAs()))},
            {46, menu.deleteAction, SIGNAL(triggered()),
             Text(menu.deleteAction, SIGNAL(triggered()), tree, SLOT(SlotDeleteItem()))},
            {47, menu.setStartPoint, SIGNAL(triggered()),
             Text(menu.setStartPoint, SIGNAL(triggered()), search, SLOT(SlotSetStartPoint()))},
            {48, menu.setEndPoint, SIGNAL(triggered()),
             Text(menu.setEndPoint, SIGNAL(triggered()), search, SLOT(SlotSetEndPoint()))},
            {49, menu.measureSurfaceDistance, SIGNAL(triggered()),
             Text(menu.measureSurfaceDistance, SIGNAL(triggered()), ribbon->m_pAnalysisTabWidget,
                  SLOT(SlotGroundDistanceOperate()))},
            {50, menu.fullScreen, SIGNAL(triggered()), Text(menu.fullScreen, SIGNAL(triggered()), w, SLOT(SlotSetFullScreen()))},
            {51, menu.flyAroundCentre, SIGNAL(triggered()),
             Text(menu.flyAroundCentre, SIGNAL(triggered()), w, SLOT(SlotCenterFlying()))},
            {52, menu.menu, SIGNAL(aboutToHide()),
             Text(menu.menu, SIGNAL(aboutToHide()), w, SLOT(SlotDisHightLighSelectFeature()))},
            {53, menu.dataDownload, SIGNAL(triggered(bool)),
             Member(menu.dataDownload, &QAction::triggered, ribbon->m_pDataDownloadTabWidget,
                    &KVRDataDownloadTabWidget::ShowDownloadAreaDialog)},
            {54, menu.chainage, SIGNAL(triggered(bool)),
             Member(menu.chainage, &QAction::triggered, ribbon->m_pDataProccessTabWidget,
                    &KVRDataProccessTabWidget::ShowTargetPolylineDialog)},
        };
    }

    // Takes a row down: one connection goes, and no second one is left behind.
    static void ExpectConnectedOnce(const Row& row)
    {
        // Adds the row number to any failure below; without it, all rows would fail at the same
        // source line and could not be told apart.
        SCOPED_TRACE(row.number);
        // Taken right before the take-down, so that other listeners on the same signal cancel out
        // and the order in which rows are checked does not matter.
        const int before = ReceiverCount::Of(row.sender, row.signal);
        // One disconnect call removes every matching connection, duplicates included. With a
        // single connection and no other listener the count goes from 1 to 0, as expected. Had the
        // connection been made twice, it would go from 2 to 0 where 1 is expected, and the next
        // check fails.
        EXPECT_TRUE(row.disconnect());
        EXPECT_EQ(before - 1, ReceiverCount::Of(row.sender, row.signal));
        EXPECT_FALSE(row.disconnect());
    }
    // Checks that a row is not connected, using the false that disconnect returns when nothing
    // matches. If the connection does exist, the check fails and also removes it, so later checks
    // in the same test see a changed window.
    static void ExpectAbsent(const Row& row)
    {
        SCOPED_TRACE(row.number);
        EXPECT_FALSE(row.disconnect());
    }
};

// Row numbers from Rows() for the connections that are switched as a group: polygon added,
// rectangle added, object selection, rectangle drawing and polygon drawing. The tracked polyline
// in row 3 and the feature click in row 5 are not part of the group.
const int kDrawRows[] = {2, 4, 7, 8, 9};

// Tells whether a row belongs to the group that ConnectRenderWidgetDrawSignals and the centre line
// picker switch.
bool IsDrawRow(int number)
{
    return std::find(std::begin(kDrawRows), std::end(kDrawRows), number) != std::end(kDrawRows);
}

} // namespace

// Covers the wiring from two sides: Qt's own messages show that no connect call failed, and the
// table shows that each expected connection is there exactly once.
TEST_F(MainWindowWiringTest, EveryConnectionExistsOnceAfterTheEngineStartedAndNoneFailed)
{
    // Has to exist before the window is built, since the messages of interest are written during
    // the start-up.
    TestSupport::QtMessageRecorder messages;
    // A fatal assertion inside a helper leaves only the helper. The macro ends this test as well,
    // so that the rows are not read from a window that was not fully built.
    ASSERT_NO_FATAL_FAILURE(BuildAndWaitForEngine());
    QTest::qWait(50); // slots queued by the start-up run too

    // Qt reports a text connection with an unknown signal or slot as a warning starting with this
    // name and carries on, so a misspelt signature would otherwise go unnoticed at run time.
    EXPECT_EQ(0, messages.CountContaining("QObject::connect")) << messages.Text().toStdString();
    // Both log lines, the one before the wiring and the one after it, must appear once. A second
    // start-up pass would repeat them and could double the connections.
    EXPECT_EQ(1, messages.CountContaining(QStringLiteral("引擎初始化成功，准备挂接"))) << messages.Text().toStdString();
    EXPECT_EQ(1, messages.CountContaining(QStringLiteral("事件挂接完成")));

    // Comes last because it dismantles the wiring row by row.
    for (const Row& row : Rows())
        ExpectConnectedOnce(row);
}

// Follows the group through off, on and on again, while also checking that switching it off makes
// the window let go of the highlighted feature.
TEST_F(MainWindowWiringTest, DrawSignalsComeAndGoTogetherAndTheHighlightIsDropped)
{
    ASSERT_NO_FATAL_FAILURE(BuildAndWaitForEngine());
    // Lives on this stack while the window is handed its address, so the window has to let go of
    // it before the test ends. The last check shows that it did.
    EKC::EKFeature feature;
    feature.SetHighlight(true);
    m_window->SlotUpdateHighLightFeature(&feature);

    // Switching off does two things at once: it removes the five connections and clears the
    // highlight of the feature passed in above.
    m_window->ConnectRenderWidgetDrawSignals(false);
    EXPECT_FALSE(feature.IsHighlight());
    // Finding these rows absent proves something only together with the later loop, which finds
    // the same rows in the same form; a row written in the wrong form would look absent here too.
    for (const Row& row : Rows()) {
        if (IsDrawRow(row.number))
            ExpectAbsent(row);
    }

    // Twice on: the selection must not run its slot twice.
    m_window->ConnectRenderWidgetDrawSignals(true);
    // If the second call simply connected again, each signal would have two connections, and
    // ExpectConnectedOnce would see the count drop by two.
    m_window->ConnectRenderWidgetDrawSignals(true);
    for (const Row& row : Rows()) {
        if (IsDrawRow(row.number))
            ExpectConnectedOnce(row);
    }

    // The feature is no longer held: a later drop of the highlight leaves it alone.
    feature.SetHighlight(true);
    // The highlight was set again by hand just before, so a window that still held the pointer
    // would clear it here and the check below would fail.
    m_window->SlotDisHightLighSelectFeature();
    EXPECT_TRUE(feature.IsHighlight());
}

// Checks with counts alone, leaving the connections in place, because the picker itself has to
// take them down and put them back.
TEST_F(MainWindowWiringTest, TheCentreLinePickerBorrowsTheDrawSignalsWhileItIsOpen)
{
    ASSERT_NO_FATAL_FAILURE(BuildAndWaitForEngine());
    // Copied out once, so that each count refers to the same senders and signals in the same
    // order.
    std::vector<Row> rows;
    for (const Row& row : Rows()) {
        if (IsDrawRow(row.number))
            rows.push_back(row);
    }
    // Reads the current counts at every call. It refers to rows instead of copying it, so rows
    // must stay alive and unchanged while the snapshots are compared.
    const auto counts = [&rows] {
        std::vector<int> out;
        for (const Row& row : rows)
            out.push_back(ReceiverCount::Of(row.sender, row.signal));
        return out;
    };
    const std::vector<int> before = counts();

    // Calls the slot that the menu action of row 54 triggers, without going through the menu.
    m_window->GetRibbonControlWidget()->m_pDataProccessTabWidget->ShowTargetPolylineDialog();
    auto* picker = m_window->findChild<KVRTargetPolylineSettingDialog*>();
    ASSERT_NE(picker, nullptr);
    std::vector<int> lessOne = before;
    // Each signal must have lost exactly one receiver. With counts of 1, 1, 1, 1, 1 before, five
    // zeros are expected. The counts are net, so a picker that added a listener of its own to one
    // of these signals would fail the comparison.
    for (int& count : lessOne)
        --count;
    EXPECT_EQ(counts(), lessOne);

    // The counts are compared right after close() with no event processing in between, so the
    // connections have to be restored during the close and not in a delayed deletion.
    picker->close();
    EXPECT_EQ(counts(), before);
}

// The same borrowing as with the picker, checked on the one signal that reports a picked object,
// which is row 7 of the table.
TEST_F(MainWindowWiringTest, ScenePaintingTakesClicksFromTheWindowUntilItCloses)
{
    ASSERT_NO_FATAL_FAILURE(BuildAndWaitForEngine());
    KVRRenderWidget* view = m_window->GetRenderWidget();
    const char* picked = SIGNAL(SignalSelectObject(EKPoint2i));
    const int before = ReceiverCount::Of(view, picked);

    auto* painter = new KVRPaintSceneDialog(m_window->GetEngine(), m_window.get());
    painter->SetRenderWidget(view);
    painter->SetSceneDataTree(m_window->GetSceneDataTreeWidget());
    // Checked after both setters, once the dialog has its view and its tree. The window's handler
    // is off, and the net count is one lower.
    EXPECT_EQ(ReceiverCount::Of(view, picked), before - 1);
    painter->close();
    EXPECT_EQ(ReceiverCount::Of(view, picked), before);
}
