// The range picker and the download range dialog on a render widget that is never painted:
// drawn and selected polygons, what is ignored, and what closing gives back.
#include "operatefixture.h"

#include "dialog/kvrdownloadareasettingdialog.h"
#include "dialog/kvrdownloadtasksettingdialog.h"
#include "widget/kvrpushbutton.h"
#include "widget/kvrrenderwidget.h"
#include "widget/kvrselectpolygonwidget.h"

#include <QPointer>

using KVR::KVRDownloadAreaSettingDialog;
using KVR::KVRDownloadTaskSettingDialog;
using KVR::KVRSelectPolygonWidget;
using OperateTest::MakePolygon;
using OperateTest::MakePolyline;

namespace {

// Opens the range dialog over a view that is never painted. The tests emit the view's signals by
// hand in place of mouse input, then read what came back: results collects every polygon the
// picker reports with its source, gui collects every request to enable or disable the interface.
// An empty list therefore means that nothing was announced.
class DownloadRangePicker : public OperateTest::OperateFixture
{
protected:
    // A dialog that has already deleted itself leaves the QPointer null, and deleting null does
    // nothing. Task settings opened from the range dialog outlive it, so they are deleted
    // separately, before the base fixture takes its own objects down.
    void TearDown() override
    {
        delete dialog.data();
        qDeleteAll(Dialogs<KVRDownloadTaskSettingDialog>());
        OperateFixture::TearDown();
    }

    // Replaces the stored pointer without deleting an earlier dialog, so a test that opens twice
    // must let the first one go beforehand. The signals are connected before show(), so nothing
    // announced from then on is missed.
    void Open(int type)
    {
        window->move(40, 30);
        dialog = new KVRDownloadAreaSettingDialog(&engine, window);
        dialog->SetRenderWidget(&view);
        dialog->SetDownloadType(type);
        dialog->SetSceneDataTreeWidget(nullptr);
        QObject::connect(dialog.data(), &KVRDownloadAreaSettingDialog::SignalGUIEnabled, [this](bool on) { gui << on; });
        QObject::connect(dialog->GetSelectPolygonWidget(), &KVRSelectPolygonWidget::SignalPolygonResult,
                         [this](EKC::EKGeoPolygon3D* polygon, KVR::PolygonDataSource source) {
                             // Only the address is kept, for comparing; the list does not own the
                             // polygon.
                             results << std::make_pair(polygon, source);
                         });
        dialog->show();
    }

    KVRSelectPolygonWidget* Picker() const { return dialog->GetSelectPolygonWidget(); }
    // The point is the same each time. What a pick yields is varied by changing the selected
    // feature before the call.
    void PickAt() { emit view.SignalSelectObject(EKC::EKPoint2i(400, 300)); }

    // The dialog holds a pointer to this view. TearDown deletes the dialog first, while the
    // members still exist.
    KVR::KVRRenderWidget view{&engine};
    QPointer<KVRDownloadAreaSettingDialog> dialog;
    QList<std::pair<EKC::EKGeoPolygon3D*, KVR::PolygonDataSource>> results;
    QList<bool> gui;
};

} // namespace

TEST_F(DownloadRangePicker, PromptFollowsThePurpose)
{
    // The purposes 0 and 1 have wordings of their own; 7 stands for any other value and must give
    // the neutral sentence.
    const struct
    {
        int purpose;
        const char* prompt;
    } cases[] = {
        {0, "请在地图区域绘制或者选择一个用于下载的范围面"},
        {1, "请在地图区域绘制或者选择一个用于抓取的范围面"},
        {7, "请在地图区域绘制或者选择一个范围面"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.purpose);
        KVRSelectPolygonWidget picker(&engine, nullptr);
        picker.SetRangePurpose(c.purpose);
        EXPECT_EQ(QString::fromUtf8(c.prompt), picker.GetPromptText());
        EXPECT_EQ(QSize(305, 80), picker.size());
    }
}

TEST_F(DownloadRangePicker, ButtonsSetTheDrawKindTheActionAndTheMode)
{
    Open(0);
    // A marker value: the two draw buttons must leave it at 9, and only the select button may
    // change it, to 2. The select case comes last because the engine is shared by the cases, and
    // an earlier change would break the 9 expected after it.
    engine.toolMode = 9;
    const struct
    {
        const char* name;
        KVR::KVRPushButton* button;
        int kind;
        int action;
        int mode;
    } cases[] = {
        {"绘制面", Picker()->GetDrawPolygonButton(), 2, EKC::EKEA_TRACK_POLYGON, 9},
        {"绘制矩形", Picker()->GetDrawRectButton(), 2, EKC::EKEA_TRACK_RECT, 9},
        {"选择面", Picker()->GetSelectButton(), 1, EKC::EKEA_SELECT, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QString::fromUtf8(c.name), c.button->text());
        // Emitting released() runs the button's handler without any mouse events.
        emit c.button->released();
        EXPECT_EQ(c.kind, engine.pendingDrawKind);
        EXPECT_EQ(c.action, Action());
        EXPECT_EQ(c.mode, engine.toolMode);
    }
}

TEST_F(DownloadRangePicker, RangeDialogIsASmallModelessDialogBesideTheWindow)
{
    Open(1);
    EXPECT_EQ(QString::fromUtf8("下载区设置"), dialog->windowTitle());
    EXPECT_EQ(QSize(325, 120), dialog->size());
    EXPECT_FALSE(dialog->isModal());
    // Measured from the window's actual position; with the window at (40, 30) the dialog belongs
    // at (140, 330).
    EXPECT_EQ(window->pos() + QPoint(100, 300), dialog->pos());
    // The picker keeps purpose 0 although the dialog was opened with download type 1; the two
    // values are independent.
    EXPECT_EQ(0, Picker()->GetRangePurpose());
    EXPECT_EQ(&view, dialog->GetRenderWidget());
    EXPECT_EQ(1, dialog->GetDownloadType());
}

TEST_F(DownloadRangePicker, ADrawnShapeOpensTheTaskSettingsOfTheDialogsTypeAndClosesIt)
{
    const struct
    {
        const char* name;
        int type;
        // A pointer to the signal lets one loop drive both the rectangle and the polygon track.
        void (KVR::KVRRenderWidget::*signal)(EKC::EKGeoPolygon3D*);
    } cases[] = {
        {"rectangle", 0, &KVR::KVRRenderWidget::SignalTrackRectAdded},
        {"rectangle, history imagery", 1, &KVR::KVRRenderWidget::SignalTrackRectAdded},
        {"polygon", 1, &KVR::KVRRenderWidget::SignalTrackPolygonAdded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        results.clear();
        gui.clear();
        Open(c.type);
        emit Picker()->GetDrawRectButton()->released();
        // A null shape must be ignored and leave the dialog waiting, so that the real shape
        // emitted next is still accepted.
        emit(view.*c.signal)(nullptr);
        EXPECT_TRUE(results.isEmpty());
        EXPECT_TRUE(Dialogs<KVRDownloadTaskSettingDialog>().isEmpty());

        // The test keeps ownership. The picker hands on the same pointer, which is why the result
        // can be compared by address.
        std::unique_ptr<EKC::EKGeoPolygon3D> drawn(MakePolygon());
        emit(view.*c.signal)(drawn.get());
        ASSERT_EQ(1, results.size());
        EXPECT_EQ(drawn.get(), results[0].first);
        EXPECT_EQ(KVR::PolygonDrawn, results[0].second);
        const QList<KVRDownloadTaskSettingDialog*> settings = Dialogs<KVRDownloadTaskSettingDialog>();
        ASSERT_EQ(1, settings.size());
        EXPECT_EQ(c.type, settings[0]->GetDownloadType());
        EXPECT_TRUE(settings[0]->isVisible());
        EXPECT_EQ(EKC::EKEA_NONE, Action());
        // The settings now hold the interface; the range dialog does not give it back.
        EXPECT_TRUE(gui.isEmpty());
        // The dialog is deleted through the event loop, so the pointer becomes null only once
        // deferred deletes have run. The next case also relies on this before it calls Open again.
        RunDeferredDeletes();
        EXPECT_TRUE(dialog.isNull());
        // The settings keep a copy of their own.
        drawn.reset();
        EXPECT_NE(nullptr, settings[0]->GetRangeFeature()->GetGeometry());
        // Removed here so that the next case again finds exactly one settings dialog.
        delete settings[0];
    }
}

TEST_F(DownloadRangePicker, OnlyASelectedPolygonFeatureIsTaken)
{
    Open(0);
    emit Picker()->GetSelectButton()->released();
    // The first pick happens with nothing selected, the next two with a polyline and a marker.
    // None of them may end the picking: the dialog stays open and the select action stays set for
    // another try.
    PickAt();
    SelectNew(MakePolyline());
    PickAt();
    SelectNew(OperateTest::MakeMarker());
    PickAt();
    EXPECT_TRUE(results.isEmpty());
    EXPECT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(EKC::EKEA_SELECT, Action());
    EXPECT_TRUE(Dialogs<KVRDownloadTaskSettingDialog>().isEmpty());

    EKC::EKFeature* polygon = SelectNew(MakePolygon());
    PickAt();
    ASSERT_EQ(1, results.size());
    // For a scene feature the result is the feature's own geometry, not a copy.
    EXPECT_EQ(polygon->GetGeometry(), results[0].first);
    EXPECT_EQ(KVR::PolygonFromScene, results[0].second);
    EXPECT_EQ(1, Dialogs<KVRDownloadTaskSettingDialog>().size());
}

TEST_F(DownloadRangePicker, ClosingWithoutAPolygonGivesTheInterfaceBack)
{
    Open(0);
    emit Picker()->GetDrawPolygonButton()->released();
    dialog->close();
    // Exactly one true: closing without a range is the case in which the dialog itself must
    // release the interface.
    EXPECT_EQ(QList<bool>{true}, gui);
    EXPECT_EQ(EKC::EKEA_NONE, Action());
    EXPECT_EQ(0, engine.pendingDrawKind);
    RunDeferredDeletes();
    EXPECT_TRUE(dialog.isNull());
    std::unique_ptr<EKC::EKGeoPolygon3D> drawn(MakePolygon());
    // The view outlives the dialog, so a shape drawn later must reach no one.
    emit view.SignalTrackRectAdded(drawn.get());
    EXPECT_TRUE(results.isEmpty());
    EXPECT_TRUE(Dialogs<KVRDownloadTaskSettingDialog>().isEmpty());
}
