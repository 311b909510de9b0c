// The centre-line picker on a render widget that is never painted: picks and drawn lines, one
// live connection each, and what closing gives back.
#include "operatefixture.h"

#include "dialog/kvrtargetpolylinesettingdialog.h"
#include "ekinteractionhandler.h"
#include "widget/kvrpushbutton.h"
#include "widget/kvrrenderwidget.h"

#include <QPointer>

using KVR::KVRTargetPolylineSettingDialog;
using OperateTest::MakeMarker;
using OperateTest::MakePolygon;
using OperateTest::MakePolyline;

namespace {

// Opens the dialog on a render widget and notes each result and each interface signal it emits.
// Tests play the user by emitting the signals of the buttons and the widget directly, so no mouse
// events or painting are needed.
class TargetPolylineDialog : public OperateTest::OperateFixture
{
protected:
    void SetUp() override
    {
        OperateFixture::SetUp();
        dialog = new KVRTargetPolylineSettingDialog(window);
        QObject::connect(dialog.data(), &KVRTargetPolylineSettingDialog::SignalSelectedPolylineResult,
                         [this](EKC::EKGeoPolyline3D* line, KVR::PolylineDataSource source) {
                             results << std::make_pair(line, source);
                             // Visibility is noted at the moment of the signal, since by the end
                             // of a test the dialog has already closed.
                             openAtResult << dialog->isVisible();
                         });
        QObject::connect(dialog.data(), &KVRTargetPolylineSettingDialog::SignalGUIEnabled,
                         [this](bool on) { gui << on; });
        dialog->SetEngine(&engine);
        dialog->SetRenderWidget(&view);
        dialog->SetPolylineDataSource(KVR::PolylineFromScene);
        dialog->show();
    }

    void ClickPick() { emit dialog->GetPickButton()->released(); }
    void ClickDraw() { emit dialog->GetDrawButton()->released(); }
    // The point is a fixed dummy: what counts as picked is the feature a test has selected
    // beforehand with SelectNew.
    void PickAt() { emit view.SignalSelectObject(EKC::EKPoint2i(400, 300)); }

    KVR::KVRRenderWidget view{&engine};
    // Becomes null when the dialog is deleted, which is how the tests see that closing also
    // destroys it.
    QPointer<KVRTargetPolylineSettingDialog> dialog;
    QList<std::pair<EKC::EKGeoPolyline3D*, KVR::PolylineDataSource>> results;
    QList<bool> openAtResult;
    QList<bool> gui;
};

} // namespace

TEST_F(TargetPolylineDialog, OpensSmallWithItsPrompt)
{
    EXPECT_EQ(dialog->size(), QSize(195, 120));
    EXPECT_EQ(dialog->GetPromptText(), QString::fromUtf8("请选择或者绘制道路中心线"));
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("中心线选择"));
    EXPECT_FALSE(dialog->isModal());
}

// The second click must not connect the pick again, or one pick would deliver the line twice.
TEST_F(TargetPolylineDialog, APickedLineIsHandedOverOnceWhileTheDialogIsStillOpen)
{
    ClickPick();
    ClickPick();
    EXPECT_EQ(Action(), EKC::EKEA_SELECT);
    EXPECT_EQ(engine.toolMode, 2);
    EKC::EKFeature* feature = SelectNew(MakePolyline());
    PickAt();
    ASSERT_EQ(results.size(), 1);
    // The very geometry of the selected feature is handed over, not a copy.
    EXPECT_EQ(results[0].first, feature->GetGeometry());
    EXPECT_EQ(results[0].second, KVR::PolylineFromScene);
    EXPECT_EQ(openAtResult, QList<bool>{true});
    // The interface is enabled again exactly once, although both the result and the closing lie
    // behind it.
    EXPECT_EQ(gui, QList<bool>{true});
    EXPECT_EQ(Action(), EKC::EKEA_NONE);
    RunDeferredDeletes();
    EXPECT_TRUE(dialog.isNull());
}

// Three picks in a row, with nothing, a polygon and a marker selected. Each is passed over and the
// dialog stays open, waiting for a line.
TEST_F(TargetPolylineDialog, PointsPolygonsAndEmptyGroundAreIgnored)
{
    ClickPick();
    PickAt();
    SelectNew(MakePolygon());
    PickAt();
    SelectNew(MakeMarker());
    PickAt();
    EXPECT_TRUE(results.isEmpty());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(gui.isEmpty());
}

TEST_F(TargetPolylineDialog, DrawingStopsThePicksAndADrawnLineEndsIt)
{
    ClickPick();
    ClickDraw();
    ClickDraw();
    EXPECT_EQ(Action(), EKC::EKEA_TRACK_POLYLINE);
    SelectNew(MakePolyline());
    // A polyline is selected, but drawing has cut the connection to picks, so this one has no
    // effect.
    PickAt();
    EXPECT_TRUE(results.isEmpty());

    // A null line is ignored and does not end the drawing; the real line after it is still
    // accepted.
    emit view.SignalTrackPolylineAdded(nullptr);
    EXPECT_TRUE(results.isEmpty());
    // Kept by the test, so the pointer in the result can be compared while the line still exists.
    std::unique_ptr<EKC::EKGeoPolyline3D> drawn(MakePolyline());
    emit view.SignalTrackPolylineAdded(drawn.get());
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].first, drawn.get());
    EXPECT_EQ(results[0].second, KVR::PolylineDrawn);
    EXPECT_EQ(openAtResult, QList<bool>{true});
}

TEST_F(TargetPolylineDialog, PickingWhileTrackingDropsTheTrackedLineAndTheDrawing)
{
    ClickDraw();
    EKC::EKInteractionOverlay& overlay = scene->GetInteraction()->GetOverlay();
    // Plays a line that is half drawn when the user changes over to picking.
    overlay.Set(EKC::EKInteractionOverlay::TRACK_POLYLINE, MakePolyline());
    ClickPick();
    EXPECT_EQ(overlay.Get(EKC::EKInteractionOverlay::TRACK_POLYLINE), nullptr);
    EXPECT_EQ(Action(), EKC::EKEA_SELECT);
    std::unique_ptr<EKC::EKGeoPolyline3D> drawn(MakePolyline());
    // Must find no listener any more, as the click on pick ended the drawing connection.
    emit view.SignalTrackPolylineAdded(drawn.get());
    EXPECT_TRUE(results.isEmpty());
}

// Leaving without a choice reports no line, but must still enable the interface and end the select
// action, or the main window would stay locked.
TEST_F(TargetPolylineDialog, ClosingWithoutALineGivesTheInterfaceBack)
{
    ClickPick();
    dialog->close();
    EXPECT_TRUE(results.isEmpty());
    EXPECT_EQ(gui, QList<bool>{true});
    EXPECT_EQ(Action(), EKC::EKEA_NONE);
    RunDeferredDeletes();
    EXPECT_TRUE(dialog.isNull());
    // The render widget no longer reaches it.
    SelectNew(MakePolyline());
    PickAt();
    EXPECT_TRUE(results.isEmpty());
}
