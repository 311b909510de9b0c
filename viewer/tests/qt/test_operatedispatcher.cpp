// What the dispatcher does with a pick, a tracked rectangle and a tracked line or polygon: the
// dialog of the analysis mode, the download range, the placemark and rectangle, and refusals.
#include "operatefixture.h"

#include "dialog/kvralonglineflydialog.h"
#include "dialog/kvrcontourspreviewdialog.h"
#include "dialog/kvrcreatebufferdialog.h"
#include "dialog/kvrdatadownloaddialog.h"
#include "dialog/kvrfillandcutanalysisdialog.h"
#include "dialog/kvrfloodanalysisdialog.h"
#include "dialog/kvrgetaltitudepointsdialog.h"
#include "ekggrid.h"
#include "ekrenderargs.h"
#include "tool/kvrscreenpositiontool.h"

#include <QLabel>
#include <QPushButton>

#include <functional>

using namespace KVR;
using OperateTest::MakeMarker;
using OperateTest::MakePolygon;
using OperateTest::MakePolyline;

namespace {

// Drives the dispatcher through the fixture. Open shows the panel of an operation, Prepare sets
// the scene action, engine.pendingDrawKind and engine.toolMode, and Pick, FinishRect or
// FinishLineOrPolygon delivers the input. The outcome is read from the dialogs below the window,
// the prompts and the ordered list in emitted.
class OperateDispatcher : public OperateTest::OperateFixture
{
protected:
    // Drops the dialogs of a finished case.
    void CloseAll()
    {
        scene->SetSelectedObject(nullptr);
        // Runs before the search, so the list below holds only dialogs that are not already due
        // for deletion.
        RunDeferredDeletes();
        // Only direct children are deleted by hand. A dialog nested in another goes with its
        // parent, and a recursive list would delete it twice.
        qDeleteAll(window->findChildren<QDialog*>(QString(), Qt::FindDirectChildrenOnly));
        // Cleared last, because a dialog that goes away can still emit, as closing one does with
        // "gui 1".
        emitted.clear();
        prompts.Clear();
    }

    // Ground heights as loaded terrain gives them: none, all at sea level, or hills.
    void SetTerrain(int kind)
    {
        // Kind 1 has a provider that returns zero everywhere, which is different from having none.
        // For kind 2 a point at longitude 117 and latitude 40 gets 50 + 10 * 1 * 1 = 60.
        EKC::EKGGrid* grid = scene->GetRenderArgs()->GetGGrid();
        if (kind == 0)
            grid->SetHeightProvider(nullptr);
        else if (kind == 1)
            grid->SetHeightProvider([](double, double) { return 0.0; });
        else
            grid->SetHeightProvider([](double lon, double lat) { return 50.0 + 10.0 * (lon - 116.0) * (lat - 39.0); });
    }

    // Compares only the point count of the first part, not the coordinates. A null pointer or a
    // geometry without parts, such as a marker, gives false.
    static bool SameShape(const EKC::EKGeometry* a, const EKC::EKGeometry* b)
    {
        const auto* pa = dynamic_cast<const EKC::EKGeoPartsGeometry*>(a);
        const auto* pb = dynamic_cast<const EKC::EKGeoPartsGeometry*>(b);
        return pa && pb && pa->GetSubPntCount(0) == pb->GetSubPntCount(0);
    }

    // Not the opposite of RowHidden: with some of the four widgets shown and others hidden, both
    // return false. isHidden reports a widget's own hide state, whether or not its window is on
    // screen.
    static bool RowShown(KVRAlongLineFlyDialog* dialog)
    {
        return !dialog->GetChooseLinePrompt()->isHidden() && !dialog->GetChooseLineButton()->isHidden()
            && !dialog->GetChosenLineCaption()->isHidden() && !dialog->GetChosenLineName()->isHidden();
    }
    static bool RowHidden(KVRAlongLineFlyDialog* dialog)
    {
        return dialog->GetChooseLinePrompt()->isHidden() && dialog->GetChooseLineButton()->isHidden()
            && dialog->GetChosenLineCaption()->isHidden() && dialog->GetChosenLineName()->isHidden();
    }

};

// Null for an empty list and for more than one entry, so a dialog opened twice fails a test just
// like one that did not open.
template <class Dialog>
Dialog* Only(const QList<Dialog*>& dialogs)
{
    return dialogs.size() == 1 ? dialogs.first() : nullptr;
}

// The geometry the one dialog of the mode got, or null when none opened.
using Opened = std::function<const EKC::EKGeometry*(QWidget*)>;

// Wraps the getter of a dialog class so that the table below can hold dialogs of different types
// in one column. Null can mean no dialog, several, a hidden one, or a dialog without geometry.
template <class Dialog, class Get>
Opened OpenedBy(Get get)
{
    return [get](QWidget* window) -> const EKC::EKGeometry* {
        Dialog* dialog = Only(window->findChildren<Dialog*>(QString(), Qt::FindDirectChildrenOnly));
        if (!dialog || !dialog->isVisible())
            return nullptr;
        return (dialog->*get)();
    };
}

} // namespace

TEST_F(OperateDispatcher, APickOpensTheDialogOfTheModeOrRefusesTheWrongGeometry)
{
    // The buffer cases need a destination layer; without one the operation is ended with a prompt.
    scene->SetDestLayerFeatureAdd(scene->GetMemoryLayer());
    // The table stores the addresses of these five objects, so they have to live until the loop is
    // done.
    const Opened contours = OpenedBy<KVRContoursPreviewDialog>(&KVRContoursPreviewDialog::GetGeometry);
    const Opened fill = OpenedBy<KVRFillAndCutAnalysisDialog>(&KVRFillAndCutAnalysisDialog::GetPolygon);
    const Opened flood = OpenedBy<KVRFloodAnalysisDialog>(&KVRFloodAnalysisDialog::GetPolygon);
    const Opened buffer = OpenedBy<KVRCreateBufferDialog>(&KVRCreateBufferDialog::GetSourceGeometry);
    const Opened fly = OpenedBy<KVRAlongLineFlyDialog>(&KVRAlongLineFlyDialog::GetFlyLine);
    using Make = EKC::EKGeometry* (*)();

    // A null refusal means that the dialog must open, and only then are opened, copy and records
    // read. With copy set the dialog must own its geometry, otherwise it must hold the feature's
    // own. An empty size is invalid and skips the size check.
    struct Case
    {
        const char* name;
        int type;
        int mode;
        Make make;
        const char* refusal;
        const Opened* opened;
        bool copy;
        QSize size;
        // What the dialog records while it opens, before the dispatcher disables the interface.
        int records = 0;
    };
    const Case cases[] = {
        {"contours", 3, 5, [] { return static_cast<EKC::EKGeometry*>(MakePolygon()); }, nullptr, &contours, false, {}},
        {"contours of a line", 3, 5, [] { return static_cast<EKC::EKGeometry*>(MakePolyline()); },
         "请选中一个用于提取等高线的面", nullptr, false, {}},
        {"cut and fill", 4, 7, [] { return static_cast<EKC::EKGeometry*>(MakePolygon()); }, nullptr, &fill, true, {},
         2},
        {"cut and fill of a line", 4, 7, [] { return static_cast<EKC::EKGeometry*>(MakePolyline()); },
         "请选中一个用于填挖方分析的面", nullptr, false, {}},
        {"profile of a polygon", 5, 9, [] { return static_cast<EKC::EKGeometry*>(MakePolygon()); },
         "请选中一条用于剖面分析的线", nullptr, false, {}},
        {"flood", 6, 11, [] { return static_cast<EKC::EKGeometry*>(MakePolygon()); }, nullptr, &flood, true, {}},
        {"flood of a point", 6, 11, &MakeMarker, "请选中一个用于淹没模拟的面", nullptr, false, {}},
        {"buffer of a point", 7, 13, &MakeMarker, nullptr, &buffer, false, {}},
        {"buffer of a line", 7, 13, [] { return static_cast<EKC::EKGeometry*>(MakePolyline()); }, nullptr, &buffer,
         false, {}},
        {"fly along", 8, 14, [] { return static_cast<EKC::EKGeometry*>(MakePolyline()); }, nullptr, &fly, true,
         QSize(350, 200)},
        {"fly along a polygon", 8, 14, [] { return static_cast<EKC::EKGeometry*>(MakePolygon()); },
         "请选中一个用于沿线飞行的线路", nullptr, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(KVROperateDialogType(c.type));
        Prepare(EKC::EKEA_SELECT, c.mode, 2);
        EKC::EKFeature* feature = SelectNew(c.make());
        // Drops what opening, preparing and selecting emitted, so the list below holds only the
        // effects of the pick.
        emitted.clear();

        Pick();

        // Neither outcome touches the mode or the state. After a refusal the user can pick again,
        // and after a success closing the dialog ends the operation.
        EXPECT_EQ(engine.toolMode, 2);
        EXPECT_EQ(engine.pendingDrawKind, c.mode);
        if (c.refusal) {
            EXPECT_EQ(prompts.Texts(), QStringList{QString::fromUtf8(c.refusal)});
            EXPECT_EQ(prompts.Requests().first().title, QString::fromUtf8("提示"));
            EXPECT_EQ(Action(), EKC::EKEA_SELECT);
            EXPECT_TRUE(panel->isVisible());
            EXPECT_TRUE(emitted.isEmpty());
            // The one dialog left is the panel itself.
            EXPECT_EQ(window->findChildren<QDialog*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
        } else {
            EXPECT_TRUE(prompts.Texts().isEmpty());
            const EKC::EKGeometry* given = (*c.opened)(window);
            ASSERT_NE(given, nullptr);
            if (c.copy) {
                // Different address but same shape means a copy. In the other branch the dialog
                // works on the feature's geometry directly.
                EXPECT_NE(given, feature->GetGeometry());
                EXPECT_TRUE(SameShape(given, feature->GetGeometry()));
            } else {
                EXPECT_EQ(given, feature->GetGeometry());
            }
            EXPECT_EQ(Action(), EKC::EKEA_NONE);
            EXPECT_FALSE(panel->isVisible());
            // Cut and fill, with two records, gives "record", "record", "gui 0", "delete panel":
            // the dialog is already open when the interface is disabled.
            QStringList expected;
            for (int i = 0; i < c.records; ++i)
                expected << "record";
            EXPECT_EQ(emitted, expected + QStringList({"gui 0", "delete panel"}));
            // The panel is hidden at once but deleted later, so its pointer turns null only after
            // the deferred deletes have run.
            RunDeferredDeletes();
            EXPECT_TRUE(panel.isNull());
        }
        if (c.size.isValid()) {
            QList<QDialog*> dialogs = window->findChildren<QDialog*>(QString(), Qt::FindDirectChildrenOnly);
            ASSERT_FALSE(dialogs.isEmpty());
            // The panel is gone by now, so the last direct child is the dialog that the pick
            // opened.
            EXPECT_EQ(dialogs.last()->size(), c.size);
        }
        CloseAll();
    }
}

TEST_F(OperateDispatcher, PickedPolygonCopiesOutliveTheFeatureAndGoWithTheirDialog)
{
    Open(OperateFillAndCut);
    Prepare(EKC::EKEA_SELECT, 7, 2);
    EKC::EKFeature* feature = SelectNew(MakePolygon());
    Pick();
    KVRFillAndCutAnalysisDialog* dialog = Only(Dialogs<KVRFillAndCutAnalysisDialog>());
    ASSERT_NE(dialog, nullptr);
    // The mask leaves only the window type and drops hint flags, so extra hints do not disturb the
    // comparison.
    EXPECT_EQ(dialog->windowFlags() & Qt::WindowType_Mask, Qt::Drawer);
    EXPECT_EQ(dialog->GetEngine(), &engine);
    // The feature's own polygon goes; the dialog's copy stays.
    scene->SetSelectedObject(nullptr);
    // Replaces the polygon by a line, so the four points read next can only come from the dialog's
    // own copy.
    feature->SetGeometryDirectly(MakePolyline());
    EXPECT_EQ(static_cast<EKC::EKGeoPartsGeometry*>(dialog->GetPolygon())->GetSubPntCount(0), 4);
    // Closing ends the operation and enables the interface again.
    emitted.clear();
    dialog->close();
    EXPECT_EQ(emitted, QStringList{"gui 1"});
    EXPECT_EQ(engine.pendingDrawKind, 0);
    EXPECT_EQ(engine.toolMode, 0);
}

TEST_F(OperateDispatcher, PicksWithoutAnObjectOrOutsideTheWaitingStateDoNothing)
{
    // state goes to engine.toolMode, where 2 waits for a pick and 0 is idle. A null refusal means
    // that the pick is ignored without a prompt.
    struct Case
    {
        const char* name;
        int state;
        bool select;
        bool geometry;
        const char* refusal;
    };
    const Case cases[] = {
        {"nothing selected", 2, false, false, nullptr},
        {"a feature without geometry", 2, true, false, "请选择一个目标对象"},
        {"idle", 0, true, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(OperateProfile);
        Prepare(EKC::EKEA_SELECT, 9, c.state);
        // With a null geometry the feature is still selected, which separates the case with a
        // prompt from the silent one where nothing is selected.
        if (c.select)
            SelectNew(c.geometry ? static_cast<EKC::EKGeometry*>(MakePolyline()) : nullptr);
        emitted.clear();
        Pick();
        EXPECT_EQ(prompts.Texts(), c.refusal ? QStringList{QString::fromUtf8(c.refusal)} : QStringList());
        EXPECT_TRUE(emitted.isEmpty());
        // In none of the cases does the operation end: panel, scene action and state stay as they
        // were.
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(Action(), EKC::EKEA_SELECT);
        EXPECT_EQ(engine.toolMode, c.state);
        CloseAll();
    }
}

TEST_F(OperateDispatcher, BufferWithoutDestinationLayerEndsTheOperation)
{
    scene->SetDestLayerFeatureAdd(nullptr);
    Open(OperateCreateBuffer);
    Prepare(EKC::EKEA_SELECT, 13, 2);
    // The polygon itself would do for a buffer, so the missing layer is the only reason for the
    // refusal.
    SelectNew(MakePolygon());
    emitted.clear();
    Pick();
    EXPECT_EQ(prompts.Texts(), QStringList{QString::fromUtf8("当前没有目标图层，请先设置目标图层！")});
    EXPECT_TRUE(Dialogs<KVRCreateBufferDialog>().isEmpty());
    // Unlike a wrong geometry, which leaves the panel open for another pick, this ends the
    // operation: the interface is enabled, the panel deleted and the engine set back to 0.
    EXPECT_EQ(emitted, (QStringList{"gui 1", "highlight", "delete panel"}));
    EXPECT_EQ(engine.toolMode, 0);
    EXPECT_EQ(engine.pendingDrawKind, 0);

    // A bare point, no placemark, is refused.
    CloseAll();
    scene->SetDestLayerFeatureAdd(scene->GetMemoryLayer());
    Open(OperateCreateBuffer);
    Prepare(EKC::EKEA_SELECT, 13, 2);
    // The buffer accepts a point only as the placemark that MakeMarker gives; the plain 3D point
    // fails the geometry check, and the panel stays for another try.
    auto* model = new EKC::EKGeoPoint3D();
    SelectNew(model);
    Pick();
    EXPECT_EQ(prompts.Texts(), QStringList{QString::fromUtf8("请选中一个用于创建缓冲区的点、线或者面！")});
    EXPECT_TRUE(panel->isVisible());
}

TEST_F(OperateDispatcher, ElevationPointsNeedTerrainForAPickAndForARectangle)
{
    for (int kind : {0, 1, 2}) {
        SCOPED_TRACE(kind);
        SetTerrain(kind);
        // Only hills count as terrain. Heights of zero everywhere are treated like no provider at
        // all.
        const bool terrain = kind == 2;
        Open(OperateGetAltitudePoints);
        Prepare(EKC::EKEA_SELECT, 3, 2);
        EKC::EKFeature* feature = SelectNew(MakePolygon());
        Pick();
        KVRGetAltitudePointsDialog* dialog = Only(Dialogs<KVRGetAltitudePointsDialog>());
        RunDeferredDeletes();
        // The panel goes whether or not the dialog opened, so a pick without terrain ends the
        // operation too.
        EXPECT_TRUE(panel.isNull());
        if (terrain) {
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->GetGeometry(), feature->GetGeometry());
            EXPECT_TRUE(prompts.Texts().isEmpty());
        } else {
            EXPECT_EQ(dialog, nullptr);
            EXPECT_EQ(prompts.Texts(), QStringList{QString::fromUtf8("当前没有地形数据，请加载地形数据后重新提取")});
            EXPECT_EQ(engine.toolMode, 0);
        }
        CloseAll();

        // The same question for a drawn rectangle, mode 4 in place of 3. CloseAll has removed the
        // first dialog, so one found below belongs to the rectangle.
        Open(OperateGetAltitudePoints);
        Prepare(EKC::EKEA_TRACK_RECT, 4, 2);
        FinishRect();
        dialog = Only(Dialogs<KVRGetAltitudePointsDialog>());
        if (terrain) {
            ASSERT_NE(dialog, nullptr);
            // The dialog gets the tracked polygon itself, just as the pick above handed over the
            // feature's own geometry.
            EXPECT_EQ(dialog->GetGeometry(), trackedPolygon.get());
            EXPECT_EQ(emitted.last(), "clear drawing");
        } else {
            EXPECT_EQ(dialog, nullptr);
            EXPECT_EQ(prompts.Texts(), QStringList{QString::fromUtf8("当前没有地形数据，请加载地形数据后重新提取")});
            // Without terrain the request to clear the drawing is not sent.
            EXPECT_FALSE(emitted.contains("clear drawing"));
        }
        CloseAll();
    }
}

TEST_F(OperateDispatcher, APickForTheDownloadRangeGoesToTheOpenDownloadDialog)
{
    // The download dialog exists before the pick, and the dispatcher only passes the range to it.
    // Its parent window owns it.
    auto* download = new KVRDataDownLoadDialog(window);
    NewDispatcher()->SetDataDownLoadDialog(download);
    Prepare(EKC::EKEA_SELECT, 1, 2);
    SelectNew(MakePolyline());
    Pick();
    EXPECT_EQ(prompts.Texts(), QStringList{QString::fromUtf8("请选中一个用于下载Google Earth数据的面")});
    EXPECT_EQ(download->GetDownloadArea(), nullptr);
    // The refusal leaves the scene in select mode, so the second pick below works without another
    // Prepare.
    EXPECT_EQ(Action(), EKC::EKEA_SELECT);

    EKC::EKFeature* feature = SelectNew(MakePolygon());
    Pick();
    ASSERT_NE(download->GetDownloadArea(), nullptr);
    // The cast brings both pointers to the common base type. A different address with the same
    // shape means that the dialog keeps a copy.
    EXPECT_NE(static_cast<const EKC::EKGeometry*>(download->GetDownloadArea()), feature->GetGeometry());
    EXPECT_TRUE(SameShape(download->GetDownloadArea(), feature->GetGeometry()));
    EXPECT_EQ(Action(), EKC::EKEA_NONE);
    // A pick leaves the mode at 1, whereas a drawn download range sets it back to 0.
    EXPECT_EQ(engine.pendingDrawKind, 1);
}

TEST_F(OperateDispatcher, APlacemarkClickSendsThePlaceUnderTheCursor)
{
    Open(OperateAddMarker);
    // Placing a marker needs no selection and runs in state 1, not in state 2 like the picks on a
    // feature.
    Prepare(EKC::EKEA_NONE, 19, 1);
    emitted.clear();
    Pick();
    EKC::EKPoint3d expected;
    // The expected place is computed with the same kind of lookup for the cursor position 400,
    // 300, so the coordinates can be compared exactly.
    GetGeoPositionAtScreenPoint(expected, EKC::EKPoint2i(400, 300), &engine);
    // The interface is enabled and the panel dismissed before the marker is announced.
    EXPECT_EQ(emitted, (QStringList{"gui 1", "delete panel", "marker"}));
    EXPECT_EQ(markerPoint.x, expected.x);
    EXPECT_EQ(markerPoint.y, expected.y);
    EXPECT_EQ(markerPoint.z, expected.z);
    EXPECT_FALSE(markerAltitudeMode);
    EXPECT_EQ(engine.toolMode, 0);
    EXPECT_EQ(Action(), EKC::EKEA_NONE);
}

TEST_F(OperateDispatcher, RectanglesCountOnlyWhileARectangleIsTracked)
{
    // Mode 20 and state 2 would suit a rectangle, so the scene action alone decides here. For
    // these five nothing is emitted and the mode stays.
    for (int action : {EKC::EKEA_VIEWSHED, EKC::EKEA_VIEW_ENVELOPE, EKC::EKEA_LINE_OF_SIGHT, EKC::EKEA_NONE,
                       EKC::EKEA_TRACK_POLYGON}) {
        SCOPED_TRACE(action);
        Open(OperateAddRectangle);
        Prepare(action, 20, 2);
        emitted.clear();
        FinishRect();
        EXPECT_TRUE(emitted.isEmpty());
        EXPECT_EQ(Action(), action);
        EXPECT_EQ(engine.pendingDrawKind, 20);
        CloseAll();
    }

    // A rectangle feature: the panel hides and the interface comes back.
    Open(OperateAddRectangle);
    Prepare(EKC::EKEA_TRACK_RECT, 20, 2);
    emitted.clear();
    FinishRect();
    EXPECT_EQ(emitted, (QStringList{"gui 1", "rectangle", "clear drawing"}));
    // The receiver gets the tracked polygon itself and not a copy, and the dispatcher drops its
    // own pointer to it afterwards.
    EXPECT_EQ(rectangle, trackedPolygon.get());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(engine.pendingDrawKind, 0);
    EXPECT_EQ(Action(), EKC::EKEA_NONE);
    EXPECT_EQ(dispatcher->GetTrackPolygon(), nullptr);
    CloseAll();

    // A download range keeps a copy of the rectangle.
    auto* download = new KVRDataDownLoadDialog(window);
    NewDispatcher()->SetDataDownLoadDialog(download);
    Prepare(EKC::EKEA_TRACK_RECT, 2, 2);
    FinishRect();
    ASSERT_NE(download->GetDownloadArea(), nullptr);
    EXPECT_TRUE(SameShape(download->GetDownloadArea(), trackedPolygon.get()));
    // A download range neither switches the interface nor touches a panel; clearing the drawing is
    // all that is emitted.
    EXPECT_EQ(emitted, QStringList{"clear drawing"});
    EXPECT_EQ(engine.pendingDrawKind, 0);
    CloseAll();

    // Contours of the rectangle.
    Open(OperateContours);
    Prepare(EKC::EKEA_TRACK_RECT, 6, 2);
    FinishRect();
    KVRContoursPreviewDialog* contours = Only(Dialogs<KVRContoursPreviewDialog>());
    ASSERT_NE(contours, nullptr);
    EXPECT_EQ(contours->GetGeometry(), trackedPolygon.get());
    // The list was not cleared after Open, so it covers the opening of the panel too. The last
    // "gui" entry decides: ending the drawing enables the interface, and the open dialog then
    // disables it again.
    EXPECT_EQ(emitted, (QStringList{"gui 0", "gui 1", "highlight", "delete panel", "gui 0", "clear drawing"}));
}

TEST_F(OperateDispatcher, LinesAndPolygonsOpenTheirDialogs)
{
    // A double click under a ruler only ends the ruler.
    for (int action : {EKC::EKEA_MEASURE_DISTANCE, EKC::EKEA_MEASURE_AREA, EKC::EKEA_MEASURE_HEIGHT}) {
        SCOPED_TRACE(action);
        NewDispatcher();
        Prepare(action, 10, 2);
        FinishLineOrPolygon();
        EXPECT_EQ(Action(), EKC::EKEA_NONE);
        // Ending a ruler resets only the scene action; the mode stays at 10 and no dialog opens.
        EXPECT_EQ(engine.pendingDrawKind, 10);
        EXPECT_TRUE(window->findChildren<QDialog*>().isEmpty());
    }

    // A drawn flight line: the dialog owns a copy and has no row for choosing a line.
    Open(OperateAlongLineFly);
    // Mode 15 is the drawn line and mode 14 further down the picked one. With its row hidden the
    // dialog is 170 high, 30 less than the 200 it has with the row.
    Prepare(EKC::EKEA_TRACK_POLYLINE, 15, 2);
    FinishLineOrPolygon();
    KVRAlongLineFlyDialog* fly = Only(Dialogs<KVRAlongLineFlyDialog>());
    ASSERT_NE(fly, nullptr);
    EXPECT_EQ(fly->size(), QSize(350, 170));
    EXPECT_TRUE(RowHidden(fly));
    EXPECT_NE(static_cast<const EKC::EKGeometry*>(fly->GetFlyLine()), trackedPolyline.get());
    EXPECT_TRUE(SameShape(fly->GetFlyLine(), trackedPolyline.get()));
    // Its own flags: the dispatcher leaves them.
    EXPECT_EQ(fly->windowFlags() & Qt::WindowType_Mask, Qt::Drawer);
    CloseAll();

    // A picked one keeps the row.
    Open(OperateAlongLineFly);
    Prepare(EKC::EKEA_SELECT, 14, 2);
    SelectNew(MakePolyline());
    Pick();
    fly = Only(Dialogs<KVRAlongLineFlyDialog>());
    ASSERT_NE(fly, nullptr);
    EXPECT_EQ(fly->size(), QSize(350, 200));
    EXPECT_TRUE(RowShown(fly));
    CloseAll();

    // Drawn polygons: flood and cut and fill get the tracked polygon; the mode ends.
    struct Case
    {
        KVROperateDialogType type;
        int mode;
        std::function<const EKC::EKGeometry*()> given;
        // What the dialog records while it opens.
        QStringList records;
    };
    const Case cases[] = {
        {OperateFlood, 12,
         [this]() -> const EKC::EKGeometry* {
             auto* d = Only(Dialogs<KVRFloodAnalysisDialog>());
             return d ? d->GetPolygon() : nullptr;
         }},
        {OperateFillAndCut, 8,
         [this]() -> const EKC::EKGeometry* {
             auto* d = Only(Dialogs<KVRFillAndCutAnalysisDialog>());
             return d ? d->GetPolygon() : nullptr;
         },
         {"record", "record"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Open(c.type);
        Prepare(EKC::EKEA_TRACK_POLYGON, c.mode, 2);
        FinishLineOrPolygon();
        // These dialogs get the tracked polygon itself, whereas a picked polygon reaches the same
        // two dialogs as a copy.
        EXPECT_EQ(c.given(), trackedPolygon.get());
        EXPECT_EQ(engine.pendingDrawKind, 0);
        EXPECT_EQ(Action(), EKC::EKEA_NONE);
        // The records fall between "delete panel" and the last "gui 0": the operation ends first,
        // then the dialog opens, and only then is the interface disabled.
        EXPECT_EQ(emitted, QStringList({"gui 0", "gui 1", "highlight", "delete panel"}) + c.records + QStringList{"gui 0"});
        CloseAll();
    }
}
