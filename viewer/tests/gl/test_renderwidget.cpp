// The 3D view on the real engine and OpenGL device: engine start, input, cursors, callbacks,
// redraw requests and dropped files.
#include "engine/kvrengine.h"
#include "tool/kvruserconfigdbtool.h"
#include "widget/kvrrenderwidget.h"

#include "boxmesh.h"
#include "ekcamerastate.h"
#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekfeaturerenderer.h"
#include "ekgeomodel.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "ekhudcontrol.h"
#include "ekhudpanel.h"
#include "ekmemorylayer.h"
#include "ekrenderargs.h"
#include "ekrenderselection.h"
#include "ekrenderwindow.h"
#include "ekspherecamera.h"
#include "ekterrain.h"
#include "ekworkspace.h"
#include "mousedriver.h"
#include "mousemove.h"

#include <QApplication>
#include <QLabel>
#include <QMimeData>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

using namespace EKC;
using namespace KVR;

namespace {

// The centre comes out as (200, 150), a whole pixel.
const int kWidth = 400;
const int kHeight = 300;
const QPoint kCentre(kWidth / 2, kHeight / 2);

// One emitted signal: its name and its arguments as plain values (pointers as numbers).
struct Emitted
{
    QString name;
    QVariantList args;
};

// Object pointers convert to const void* and land here, so an argument and the expected object are
// compared by address.
QVariant Plain(const void* pointer)
{
    return QVariant::fromValue((quintptr)pointer);
}
QVariant Plain(int value)
{
    return value;
}
// Engine types become Qt values, since QVariant can compare those without further registration.
QVariant Plain(const EKPoint2i& point)
{
    return QPoint(point.x, point.y);
}
QVariant Plain(const EKPoint3d& point)
{
    return QVariantList{point.x, point.y, point.z};
}
QVariant Plain(const EKVec3d& vector)
{
    return QVariantList{vector.x, vector.y, vector.z};
}
QVariant Plain(const EKString& text)
{
    return QString::fromUtf8(text.Cstr());
}
QVariant Plain(const QStringList& list)
{
    return list;
}

// Every signal of a render widget, in the order emitted.
class SignalLog
{
public:
    // Connects at construction, so the log has to exist before the widget is shown if the start
    // signals are to be caught.
    explicit SignalLog(KVRRenderWidget* widget)
    {
// The macro makes the logged name from the signal's own identifier, so the two cannot drift apart.
#define ORV_WATCH(signal) Watch(widget, &KVRRenderWidget::signal, #signal)
        ORV_WATCH(EngineInitSuccess);
        ORV_WATCH(SignalFeatureRendererChanged);
        ORV_WATCH(SignalHudButtonClicked);
        ORV_WATCH(SignalDrawFeatureFinished);
        ORV_WATCH(SignalNetLayerAdded);
        ORV_WATCH(SignalNetTerrainAdded);
        ORV_WATCH(SignalDrawFeatureAdded);
        ORV_WATCH(SignalTrackPolygonAdded);
        ORV_WATCH(SignalTrackPolylineAdded);
        ORV_WATCH(SignalTrackRectAdded);
        ORV_WATCH(SignalFeatureMouseClick);
        ORV_WATCH(SignalCameraBeginMove);
        ORV_WATCH(SignalCancelFullScreen);
        ORV_WATCH(SignalSelectObject);
        ORV_WATCH(SignalShowRightMenu);
        ORV_WATCH(SignalDrawRect);
        ORV_WATCH(SignalDrawPolygon);
        ORV_WATCH(SignalShowPropertyDialogForDblClk);
        ORV_WATCH(SignalCtrlCombineKeyPress);
        ORV_WATCH(SignalDeleteFeature);
        ORV_WATCH(SignalFlyToDefaultPoint);
        ORV_WATCH(SignalEndingEditObject);
        ORV_WATCH(SignalAddDragDropFiles);
        ORV_WATCH(SignalAddDragDropModel);
        ORV_WATCH(SignalHighLightRender);
        ORV_WATCH(SignalDestroyHighLight);
        ORV_WATCH(SignalGetCurPoint);
        ORV_WATCH(SignalModelParameterValue);
        ORV_WATCH(SignalObjectEdit);
        ORV_WATCH(SignalObjectDrawing);
#undef ORV_WATCH
    }

    QStringList Names() const
    {
        QStringList names;
        for (const Emitted& e : m_log)
            names << e.name;
        return names;
    }
    // Only the signals named, in order.
    std::vector<Emitted> Only(const QStringList& names) const
    {
        // Copies the entries, so the result stays valid when the log is cleared afterwards.
        std::vector<Emitted> kept;
        for (const Emitted& e : m_log)
            if (names.contains(e.name))
                kept.push_back(e);
        return kept;
    }
    QStringList NamesOf(const QStringList& names) const
    {
        QStringList kept;
        for (const Emitted& e : Only(names))
            kept << e.name;
        return kept;
    }
    const std::vector<Emitted>& All() const { return m_log; }
    void Clear() { m_log.clear(); }

private:
    // Args is deduced from the signal's signature. Each argument then goes through the Plain
    // overload for its type, which is why a signal with a new kind of argument may need another
    // overload above.
    template <class... Args>
    void Watch(KVRRenderWidget* widget, void (KVRRenderWidget::*signal)(Args...), const char* name)
    {
        QObject::connect(widget, signal, [this, name](Args... args) {
            m_log.push_back({QString::fromLatin1(name), QVariantList{Plain(args)...}});
        });
    }

    std::vector<Emitted> m_log;
};

QString Text(const QStringList& list)
{
    // One joined string makes order and count part of a single comparison, and an empty log reads
    // as "".
    return list.join(", ");
}

// A render widget on its own facade; Start shows it and waits for the engine. The facade hands
// its window to the process for good, so the fixture deletes it after the widget.
class RenderWidget : public testing::Test
{
protected:
    void SetUp() override
    {
        // The factory is static; null drops one that an earlier test may have set.
        EKWorkSpace::SetGraphicsDeviceFactory(nullptr);
        // The widget is built but not shown, so the engine has not started yet. Some tests rely on
        // that, and the others call Start or Run.
        m_widget.reset(new KVRRenderWidget(&m_engine));
        m_widget->resize(kWidth, kHeight);
        m_log.reset(new SignalLog(m_widget.get()));
    }

    void TearDown() override
    {
        m_log.reset();
        // The widget goes before the window is deleted. m_engine is a fixture member and outlives
        // both, hence the nulled pointers.
        m_widget.reset();
        delete m_engine.window;
        m_engine.window = nullptr;
        m_engine.scene = nullptr;
    }

    // Shows the widget and waits for its engine.
    void Start()
    {
        // Showing brings the first paint, and that paint starts the engine. The last wait ends
        // when the engine reports itself ready, or fails after 10 s.
        m_widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_widget.get()));
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_engine.IsInitialized(); }, 10000));
    }
    // Started, looking down on (116.3, 39.9) from 20 km, with an empty log.
    void Run()
    {
        // An ASSERT inside Start returns from Start alone; this wrapper ends Run as well.
        ASSERT_NO_FATAL_FAILURE(Start());
        LookAt(20000.0);
        // Drops the start signals and whatever the camera jump emitted, so a test sees just its
        // own.
        m_log->Clear();
    }

    void LookAt(double distance)
    {
        EKCameraState state;
        state.m_dLongitude = 116.3;
        state.m_dLatitude = 39.9;
        state.m_dDistance = distance;
        state.m_nAltitudeMode = 2;
        // A jump followed by a single frame. Tiles may still be loading, so tests built on this
        // look at signals and state and not at pixels.
        Camera()->JumpTo(state, false);
        Frame();
    }

    void Frame()
    {
        // Draws at once, without waiting for the widget's 10 ms render timer.
        m_engine.window->Refresh();
        m_engine.Render();
    }

    EKSphereCamera* Camera() const { return m_engine.scene->GetSphereCamera(); }
    EKCameraState CameraState() const
    {
        EKCameraState state;
        Camera()->GetCameraState(state);
        return state;
    }

    EKFeature* Add(EKGeometry* geometry)
    {
        auto* feature = new EKFeature;
        feature->SetGeometryDirectly(geometry);
        EXPECT_TRUE(m_engine.scene->GetMemoryLayer()->AddFeature(feature));
        // The feature has been through one render pass before a test tries to click it.
        Frame();
        return feature;
    }
    // A square of about 3.4 km on the view's centre.
    EKFeature* AddPolygon()
    {
        auto* polygon = new EKGeoPolygon3D;
        const EKPoint3d ring[] = {{116.28, 39.88, 0}, {116.32, 39.88, 0}, {116.32, 39.92, 0}, {116.28, 39.92, 0}};
        polygon->Make(ring, 4);
        return Add(polygon);
    }
    EKFeature* AddCube(double rotateZ)
    {
        auto* model = new EKGeoModel;
        // Stands on the view's centre, so the pixel of (116.3, 39.9) hits it. The rotation is the
        // caller's, to be recognised later in the reported values.
        model->SetPosition(116.3, 39.9, 0.0);
        model->SetAltitudeMode(2);
        model->SetRotateZ(rotateZ);
        model->AddMesh(MakeBoxMesh(1500, 1500, 500, EKColor3(1.0f, 1.0f, 1.0f, 1.0f)));
        return Add(model);
    }
    QPoint PixelOf(double lon, double lat) const
    {
        const EKPoint2i pixel = MouseDriver(*m_engine.window, *m_engine.scene).PixelOf(lon, lat);
        return QPoint(pixel.x, pixel.y);
    }
    EKFeature* SelectedFeature() const
    {
        auto* renderer = dynamic_cast<EKFeatureRenderer*>(m_engine.window->GetSelectedObject());
        // Null both when nothing is selected and when the selected object is not a feature's
        // renderer.
        return renderer ? renderer->GetFeature() : nullptr;
    }

    void Press(Qt::MouseButton button, const QPoint& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mousePress(m_widget.get(), button, modifiers, at);
    }
    void Release(Qt::MouseButton button, const QPoint& at)
    {
        QTest::mouseRelease(m_widget.get(), button, Qt::NoModifier, at);
    }
    void Click(const QPoint& at)
    {
        // The pointer arrives with no button down, so the press that follows begins a click and
        // not a drag.
        SendMouseMove(m_widget.get(), at, Qt::NoButton);
        Press(Qt::LeftButton, at);
        Release(Qt::LeftButton, at);
    }
    // afterDoubleClick runs before the release, whose event processing may draw a frame.
    void DoubleClick(const QPoint& at, const std::function<void()>& beforeSecondClick = {},
                     const std::function<void()>& afterDoubleClick = {})
    {
        // Follows Qt's own order for a double click: press, release, double-click event, release.
        Click(at);
        if (beforeSecondClick)
            beforeSecondClick();
        QMouseEvent press(QEvent::MouseButtonDblClick, at, m_widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        // sendEvent returns once the widget has handled the event, so afterDoubleClick sees the
        // state just as the handler left it.
        QApplication::sendEvent(m_widget.get(), &press);
        if (afterDoubleClick)
            afterDoubleClick();
        Release(Qt::LeftButton, at);
    }
    // A drag with one button in steps of 5 px.
    void Drag(Qt::MouseButton button, const QPoint& from, const QPoint& to)
    {
        SendMouseMove(m_widget.get(), from, Qt::NoButton);
        Press(button, from);
        // The longer axis sets the number of steps: 100 px gives 100 / 5 = 20 steps of 5 px. Under
        // 5 px the quotient is 0, max makes it 1, and the drag is one move. The longer axis thus
        // never gets a zero step, and the loop ends.
        const QPoint step = (to - from) / std::max(1, std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y())) / 5);
        QPoint at = from;
        while (at != to) {
            at += step;
            // The rounded step may pass the target on one axis; the pointer then jumps to the
            // target, so the drag ends exactly there.
            if ((step.x() > 0 && at.x() > to.x()) || (step.x() < 0 && at.x() < to.x()) ||
                (step.y() > 0 && at.y() > to.y()) || (step.y() < 0 && at.y() < to.y()))
                at = to;
            SendMouseMove(m_widget.get(), at, button);
        }
        Release(button, to);
    }

    // Declared first and so destroyed last, because the widget was built on its address.
    KVREngine m_engine;
    std::unique_ptr<KVRRenderWidget> m_widget;
    std::unique_ptr<SignalLog> m_log;
};

TEST_F(RenderWidget, TheFirstPaintStartsTheEngineOnTheWidgetsWindow)
{
    // The options table comes back only when the start reads the options.
    QSqlQuery drop(KVRUserConfigDBTool::OpenDataBase());
    ASSERT_TRUE(drop.exec("drop table if exists optionsset"));
    // Set to another type first; the 1 found after the start can then only come from the start
    // itself.
    EKWorkSpace::Instance()->SetGraphicsDeviceType(0);

    // The surface format and the input attributes are fixed by the constructor, so they can be
    // checked before the widget is shown.
    const QGLFormat format = m_widget->format();
    EXPECT_TRUE(format.doubleBuffer());
    EXPECT_FALSE(format.alpha());
    EXPECT_GE(format.depthBufferSize(), 24);
    EXPECT_GE(format.stencilBufferSize(), 8);
    EXPECT_TRUE(m_widget->testAttribute(Qt::WA_MouseTracking));
    EXPECT_TRUE(m_widget->acceptDrops());

    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(EKWorkSpace::Instance()->GetGraphicsDeviceType(), 1);
    ASSERT_NE(m_engine.window->GetRenderWindow(), nullptr);
    // The engine draws into the widget's own native window and does not create a second one.
    EXPECT_EQ(m_engine.window->GetRenderWindow()->GetWindow(), (HWND)m_widget->winId());
    QTimer* timer = m_widget->findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 10);

    QSqlQuery query(KVRUserConfigDBTool::OpenDataBase());
    // The table was dropped above, so this query succeeds only if the start created it again, and
    // the count shows that it was filled too.
    ASSERT_TRUE(query.exec("select count(*) from optionsset"));
    ASSERT_TRUE(query.next());
    EXPECT_GT(query.value(0).toInt(), 0);
    // Both signals come once and in this order: the engine is announced before the camera is asked
    // to fly.
    EXPECT_EQ(Text(m_log->Names()), "EngineInitSuccess, SignalFlyToDefaultPoint");

    // Later paints only refresh.
    const int refreshes = m_engine.window->GetRefreshCount();
    // repaint paints before it returns, and processEvents delivers what that left queued. The
    // signal list must not grow, or the engine would have been started twice.
    m_widget->repaint();
    QApplication::processEvents();
    EXPECT_EQ(Text(m_log->Names()), "EngineInitSuccess, SignalFlyToDefaultPoint");
    // Only a lower bound, because the running render timer may add refreshes of its own.
    EXPECT_GT(m_engine.window->GetRefreshCount(), refreshes);
}

TEST_F(RenderWidget, EscapeCancelsFullScreenBeforeTheEngineRuns)
{
    // None of this input may touch the engine, which does not exist yet. Escape and Alt+1 still
    // emit their signals, while Delete and the right click pass without one.
    QTest::keyPress(m_widget.get(), Qt::Key_Escape);
    QTest::keyPress(m_widget.get(), Qt::Key_Delete);
    QTest::keyRelease(m_widget.get(), Qt::Key_1, Qt::AltModifier);
    Press(Qt::RightButton, kCentre);
    Release(Qt::RightButton, kCentre);
    // The widget was never shown, so no paint has begun the start.
    EXPECT_FALSE(m_engine.initStarted);
    EXPECT_EQ(Text(m_log->Names()), "SignalCancelFullScreen, SignalCtrlCombineKeyPress");
}

TEST_F(RenderWidget, ARightClickInPlaceAsksForTheMenu)
{
    ASSERT_NO_FATAL_FAILURE(Run());
    Press(Qt::RightButton, kCentre);
    Release(Qt::RightButton, kCentre);
    ASSERT_EQ(Text(m_log->Names()), "SignalShowRightMenu");
    // The signal carries the widget position of the click, where the menu is to open.
    EXPECT_EQ(m_log->All()[0].args, QVariantList{kCentre});

    m_log->Clear();
    Press(Qt::RightButton, kCentre);
    // A single pixel between press and release is enough to make it a drag. The check looks for
    // the menu signal alone, as the drag may emit others.
    Release(Qt::RightButton, kCentre + QPoint(1, 0));
    EXPECT_EQ(Text(m_log->NamesOf({"SignalShowRightMenu"})), "");
}

TEST_F(RenderWidget, ASuppressedSelectionLastsOneClick)
{
    ASSERT_NO_FATAL_FAILURE(Run());
    // Up and left of the centre, at (140, 90).
    const QPoint at = kCentre + QPoint(-60, -60);
    Press(Qt::LeftButton, at);
    // What the main window does when the press lands on the "marker" button.
    m_engine.skipNextSelect = true;
    // The flag was set between press and release, so it is the release that has to honour it.
    Release(Qt::LeftButton, at);
    EXPECT_EQ(Text(m_log->NamesOf({"SignalSelectObject"})), "");

    Press(Qt::LeftButton, at);
    // The next press clears the flag by itself. If it stayed set, this second click would be
    // swallowed as well.
    EXPECT_FALSE(m_engine.skipNextSelect);
    Release(Qt::LeftButton, at);
    ASSERT_EQ(m_log->Only({"SignalSelectObject"}).size(), 1u);
    EXPECT_EQ(m_log->Only({"SignalSelectObject"})[0].args, QVariantList{at});
}

TEST_F(RenderWidget, KeysReachTheEngineAndAltDigitsTheRibbon)
{
    ASSERT_NO_FATAL_FAILURE(Run());
    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* emitted;
    };
    // Alt with a digit counts up to 4: 1 and 4 are the ends of the range and 5 lies just outside.
    // Another modifier, an extra one or none at all emits nothing.
    const Case cases[] = {
        {Qt::Key_1, Qt::AltModifier, "SignalCtrlCombineKeyPress"},
        {Qt::Key_4, Qt::AltModifier, "SignalCtrlCombineKeyPress"},
        {Qt::Key_5, Qt::AltModifier, ""},
        {Qt::Key_1, Qt::ControlModifier, ""},
        {Qt::Key_1, Qt::AltModifier | Qt::ShiftModifier, ""},
        {Qt::Key_1, Qt::NoModifier, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " with " << int(c.modifiers));
        m_log->Clear();
        // The digits act on the release of the key, while Delete and Escape below act on the
        // press.
        QTest::keyRelease(m_widget.get(), c.key, c.modifiers);
        EXPECT_EQ(Text(m_log->Names()), c.emitted);
        // The rows that expect no signal have no argument to look at.
        if (!m_log->All().empty()) {
            EXPECT_EQ(m_log->All()[0].args, QVariantList{int(c.key)});
        }
    }

    // The same key deletes while selecting and does nothing without an action.
    const std::pair<EKEAction, const char*> deletes[] = {{EKEA_SELECT, "SignalDeleteFeature"}, {EKEA_NONE, ""}};
    for (const auto& d : deletes) {
        SCOPED_TRACE(d.first);
        m_engine.window->SetAction(d.first);
        m_log->Clear();
        QTest::keyPress(m_widget.get(), Qt::Key_Delete);
        EXPECT_EQ(Text(m_log->Names()), d.second);
    }
    // Leaves the select action, so that the Escape and arrow keys below are tested without one.
    m_engine.window->SetAction(EKEA_NONE);

    m_log->Clear();
    QTest::keyPress(m_widget.get(), Qt::Key_Escape);
    EXPECT_EQ(Text(m_log->Names()), "SignalCancelFullScreen");

    const double longitude = CameraState().m_dLongitude;
    QTest::keyPress(m_widget.get(), Qt::Key_Left);
    // The left arrow moves the camera west, so the longitude falls.
    EXPECT_LT(CameraState().m_dLongitude, longitude);
}

TEST_F(RenderWidget, DragsAndTheWheelMoveTheCamera)
{
    ASSERT_NO_FATAL_FAILURE(Run());
    EKCameraState before = CameraState();
    Drag(Qt::LeftButton, kCentre, kCentre + QPoint(100, 0));
    // The ground follows the pointer: pulling it to the right takes the camera west. The latitude
    // may change by no more than 0.01 degrees, as the drag is level.
    EXPECT_LT(CameraState().m_dLongitude, before.m_dLongitude - 0.01);
    EXPECT_NEAR(CameraState().m_dLatitude, before.m_dLatitude, 0.01);

    before = CameraState();
    Drag(Qt::RightButton, kCentre, kCentre + QPoint(40, 0));
    // The right button turns the view. Only the size of the turn is checked, so either direction
    // passes.
    EXPECT_GT(std::abs(CameraState().m_dHeading - before.m_dHeading), 1.0);

    before = CameraState();
    m_log->Clear();
    // 120 is Qt's angle delta for one notch of an ordinary wheel.
    QWheelEvent wheel(QPointF(kCentre), QPointF(m_widget->mapToGlobal(kCentre)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_widget.get(), &wheel);
    // One notch forward brings the camera to 0.8 of its distance, so 20 km would become 16 km. It
    // is compared with the state just before, since the drags above moved the camera.
    EXPECT_NEAR(CameraState().m_dDistance, 0.8 * before.m_dDistance, 1e-6 * before.m_dDistance);
    EXPECT_TRUE(m_log->Names().contains("SignalCameraBeginMove")) << Text(m_log->Names()).toStdString();
}

TEST_F(RenderWidget, TheEnginesCursorKindsBecomeWidgetCursors)
{
    ASSERT_NO_FATAL_FAILURE(Run());
    // Panning: the closed hand.
    SendMouseMove(m_widget.get(), kCentre, Qt::NoButton);
    // Tool mode is still 0 here, so the pointer has its ordinary panning cursors.
    Press(Qt::LeftButton, kCentre);
    SendMouseMove(m_widget.get(), kCentre + QPoint(10, 0), Qt::LeftButton);
    EXPECT_EQ(m_widget->cursor().shape(), Qt::ClosedHandCursor);
    // Idle again: the open-hand picture, held at its centre.
    Release(Qt::LeftButton, kCentre + QPoint(10, 0));
    const QCursor cursor = m_widget->cursor();
    ASSERT_EQ(cursor.shape(), Qt::BitmapCursor);
    const QImage picture(":/Images/kvr_icon/cursor/openhand.png");
    ASSERT_FALSE(picture.isNull());
    // Both pictures are brought to one pixel format, because a pixmap need not keep the format of
    // the image it came from.
    EXPECT_EQ(cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
              picture.convertToFormat(QImage::Format_ARGB32));
    // Integer halves, as an odd width or height has no exact middle.
    EXPECT_EQ(cursor.hotSpot(), QPoint(picture.width() / 2, picture.height() / 2));

    // Tool mode 3 keeps the arrow.
    m_engine.toolMode = 3;
    // The same press and move as above, which gave the closed hand in mode 0.
    Press(Qt::LeftButton, kCentre);
    SendMouseMove(m_widget.get(), kCentre + QPoint(20, 0), Qt::LeftButton);
    EXPECT_EQ(m_widget->cursor().shape(), Qt::ArrowCursor);
    Release(Qt::LeftButton, kCentre + QPoint(20, 0));
}

TEST_F(RenderWidget, DraggingASelectedFeatureReportsItOrDropsTheSelection)
{
    ASSERT_NO_FATAL_FAILURE(Run());
    EKFeature* polygon = AddPolygon();
    const QPoint on = PixelOf(116.3, 39.9);
    struct Case
    {
        int toolMode;
        bool reported;
    };
    // The two modes stand for the two outcomes: in mode 0 the drag reports the feature, in mode 9
    // it empties the selection without a report.
    for (const Case& c : {Case{0, true}, Case{9, false}}) {
        SCOPED_TRACE(c.toolMode);
        m_engine.window->SetAction(EKEA_SELECT);
        // The engine's own pick makes the polygon the selected object. The render selection is a
        // separate set and is filled by hand a few lines below.
        Click(on);
        ASSERT_EQ(SelectedFeature(), polygon);
        m_engine.toolMode = c.toolMode;
        EKRenderSelection* selection = m_engine.scene->GetRenderArgs()->GetRenderSelection();
        selection->AddFeature(polygon, 1);
        m_log->Clear();
        Press(Qt::LeftButton, on);
        SendMouseMove(m_widget.get(), on + QPoint(5, 0), Qt::LeftButton);
        // Filtered, because pressing and moving may emit other signals that are not the point
        // here.
        const std::vector<Emitted> changed = m_log->Only({"SignalFeatureRendererChanged"});
        if (c.reported) {
            ASSERT_EQ(changed.size(), 1u);
            EXPECT_EQ(changed[0].args, QVariantList{Plain(polygon)});
            EXPECT_TRUE(selection->Contains(polygon));
        } else {
            EXPECT_TRUE(changed.empty());
            EXPECT_EQ(selection->GetCount(), 0);
        }
        // Emptied before the release, with mode and action reset after it, so the second case
        // starts from the same state as the first.
        selection->Clear();
        Release(Qt::LeftButton, on + QPoint(5, 0));
        m_engine.toolMode = 0;
        m_engine.window->SetAction(EKEA_NONE);
    }
}

TEST_F(RenderWidget, DraggingASelectedModelReportsItsParameters)
{
    ASSERT_NO_FATAL_FAILURE(Run());
    // The 45 degrees tell the cases apart: rotating reports {0, 0, 45} and scaling {0, 0, 0}.
    EKFeature* cube = AddCube(45.0);
    const QPoint on = PixelOf(116.3, 39.9);
    const std::pair<EKEAction, QVariantList> cases[] = {
        {EKEA_SCALE_MODEL, QVariantList{0.0, 0.0, 0.0}},
        {EKEA_ROTATE_MODEL, QVariantList{0.0, 0.0, 45.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // The cube is picked with the select action each time, and the model action is set only
        // afterwards, so it starts with a selected model.
        m_engine.window->SetAction(EKEA_SELECT);
        Click(on);
        ASSERT_EQ(SelectedFeature(), cube);
        m_engine.window->SetAction(c.first);
        m_log->Clear();
        Press(Qt::LeftButton, on);
        SendMouseMove(m_widget.get(), on + QPoint(5, 0), Qt::LeftButton);
        const std::vector<Emitted> values = m_log->Only({"SignalModelParameterValue"});
        // One move of the mouse makes one report.
        ASSERT_EQ(values.size(), 1u);
        // The three values travel as one argument. The explicit QVariant nests the list; without
        // it the braces could be read as a plain copy of the list.
        EXPECT_EQ(values[0].args, QVariantList{QVariant(c.second)});
        Release(Qt::LeftButton, on + QPoint(5, 0));
    }
}

TEST_F(RenderWidget, DoubleClicksEndWhatTheActionWasDoing)
{
    ASSERT_NO_FATAL_FAILURE(Run());
    // A double click also brings ordinary click and selection signals, so the comparisons keep to
    // these four.
    const QStringList watched = {"SignalShowPropertyDialogForDblClk", "SignalEndingEditObject",
                                 "SignalDrawFeatureFinished", "SignalDrawPolygon"};
    const QPoint aside = kCentre + QPoint(-80, 60);

    // Selection: the selected feature's properties, and its drawing is rebuilt.
    EKFeature* polygon = AddPolygon();
    const QPoint on = PixelOf(116.3, 39.9);
    m_engine.window->SetAction(EKEA_SELECT);
    Click(on);
    ASSERT_EQ(SelectedFeature(), polygon);
    EKRenderer* renderer = m_engine.window->GetSelectedObject();
    m_log->Clear();
    bool bMarked = false;
    // The mark is cleared between the clicks, so the first click cannot have set it, and read
    // before the release, since a frame drawn then could rebuild the renderer and clear it again.
    DoubleClick(on, [&] { renderer->SetNeedRebuildRenderer(false); },
                [&] { bMarked = renderer->IsNeedRebuildRenderer(); });
    EXPECT_TRUE(bMarked);
    const std::vector<Emitted> selected = m_log->Only(watched);
    ASSERT_EQ(selected.size(), 2u);
    // The property dialog is asked for first and the end of editing comes second; a receiver may
    // depend on that order.
    EXPECT_EQ(selected[0].name, "SignalShowPropertyDialogForDblClk");
    EXPECT_EQ(selected[0].args, QVariantList{Plain(polygon)});
    EXPECT_EQ(selected[1].name, "SignalEndingEditObject");

    struct Case
    {
        EKEAction action;
        const char* emitted;
        EKEAction after;
    };
    // Four groups: the editing actions end and fall back to no action; the drawing actions finish
    // first, then end editing, and stay active; the tracking actions report a polygon and stay
    // active; the last two rows emit none of the watched signals and keep their action.
    const Case cases[] = {
        {EKEA_MOVE_FEATURE, "SignalEndingEditObject", EKEA_NONE},
        {EKEA_SCALE_MODEL, "SignalEndingEditObject", EKEA_NONE},
        {EKEA_RAISE_MODEL, "SignalEndingEditObject", EKEA_NONE},
        {EKEA_ROTATE_MODEL, "SignalEndingEditObject", EKEA_NONE},
        {EKEA_INSERT_NODE, "SignalEndingEditObject", EKEA_NONE},
        {EKEA_DRAW_LINE, "SignalDrawFeatureFinished, SignalEndingEditObject", EKEA_DRAW_LINE},
        {EKEA_DRAW_POLYGON, "SignalDrawFeatureFinished, SignalEndingEditObject", EKEA_DRAW_POLYGON},
        {EKEA_TRACK_POLYLINE, "SignalDrawPolygon", EKEA_TRACK_POLYLINE},
        {EKEA_TRACK_POLYGON, "SignalDrawPolygon", EKEA_TRACK_POLYGON},
        {EKEA_NONE, "", EKEA_NONE},
        {EKEA_MEASURE_DISTANCE, "", EKEA_MEASURE_DISTANCE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        m_engine.window->SetAction(c.action);
        m_log->Clear();
        DoubleClick(aside);
        EXPECT_EQ(Text(m_log->NamesOf(watched)), c.emitted);
        EXPECT_EQ(m_engine.window->GetAction(), c.after);
        for (const Emitted& e : m_log->Only(watched)) {
            // Finishing tells which action was drawing, while the polygon signal tells where the
            // double click fell.
            if (e.name == "SignalDrawFeatureFinished") {
                EXPECT_EQ(e.args, QVariantList{int(c.action)});
            }
            if (e.name == "SignalDrawPolygon") {
                EXPECT_EQ(e.args, QVariantList{aside});
            }
        }
        // Ends an action that survived its double click before the next row sets its own.
        m_engine.window->SetAction(EKEA_NONE);
    }
}

TEST_F(RenderWidget, TheRoutePointHintFollowsTheMouseUntilTheClick)
{
    ASSERT_NO_FATAL_FAILURE(Run());
    // In tool mode 3 the widget shows a hint label, and routePointKind chooses its text: 0 asks
    // for the start, 1 for the end.
    m_engine.toolMode = 3;
    m_engine.routePointKind = 0;
    // Setting the mode creates no label; it takes a mouse move.
    EXPECT_EQ(m_widget->findChild<QLabel*>(), nullptr);
    for (const QPoint& at : {QPoint(100, 100), QPoint(150, 120)}) {
        SCOPED_TRACE(at.x());
        SendMouseMove(m_widget.get(), at, Qt::NoButton);
        QLabel* hint = m_widget->findChild<QLabel*>();
        ASSERT_NE(hint, nullptr);
        EXPECT_EQ(hint->text(), QStringLiteral("请点击起点"));
        // Right of the pointer and above it: (100, 100) puts the label at (110, 85), and (150,
        // 120) at (160, 105).
        EXPECT_EQ(hint->pos(), QPoint(at.x() + 10, at.y() - 15));
        EXPECT_TRUE(hint->isVisible());
        EXPECT_FALSE(hint->isEnabled());
        EXPECT_TRUE(hint->testAttribute(Qt::WA_NativeWindow));
    }
    // Two moves, one label: the second must not leave another one behind.
    EXPECT_EQ(m_widget->findChildren<QLabel*>().size(), 1);

    m_log->Clear();
    Press(Qt::LeftButton, QPoint(150, 120));
    Release(Qt::LeftButton, QPoint(150, 120));
    // The click takes the hint away and hands over its position once.
    EXPECT_EQ(m_widget->findChild<QLabel*>(), nullptr);
    const std::vector<Emitted> points = m_log->Only({"SignalGetCurPoint"});
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].args, QVariantList{QPoint(150, 120)});

    // The end point's text once the start is set.
    m_engine.routePointKind = 1;
    // The hint comes back with the next move, now with the text for the other point.
    SendMouseMove(m_widget.get(), QPoint(60, 60), Qt::NoButton);
    ASSERT_NE(m_widget->findChild<QLabel*>(), nullptr);
    EXPECT_EQ(m_widget->findChild<QLabel*>()->text(), QStringLiteral("请点击终点"));
}

TEST_F(RenderWidget, EngineCallbacksBecomeSignals)
{
    ASSERT_NO_FATAL_FAILURE(Run());
    EKRenderArgs* args = m_engine.scene->GetRenderArgs();
    EKFeature* polygonFeature = AddPolygon();
    auto* polygon = static_cast<EKGeoPolygon3D*>(polygonFeature->GetGeometry());
    // Lives on the stack until the loop below is done; the log keeps its address and never reads
    // through it.
    EKGeoPolyline3D polyline;
    EKLayer* layer = m_engine.scene->GetMemoryLayer();

    struct Case
    {
        const char* what;
        std::function<void()> fire;
        std::vector<Emitted> expected;
    };
    const EKRect2d rect;
    // Each row fires one engine callback directly and lists the complete log it must produce, so a
    // superfluous signal fails as well. Pointers are compared through Plain, that is by address.
    const Case cases[] = {
        {"rectangle while tracking one",
         [&] {
             // The action is set inside the row because the widget looks at it when the callback
             // arrives: tracking a rectangle adds SignalDrawRect to the signal that is sent in
             // either case.
             m_engine.window->SetAction(EKEA_TRACK_RECT);
             args->FireTrackRectEnd(polygon, rect, EKPoint3d(), EKPoint3d());
         },
         {{"SignalTrackRectAdded", {Plain(polygon)}}, {"SignalDrawRect", {QPoint(0, 0)}}}},
        {"rectangle in another action",
         [&] {
             m_engine.window->SetAction(EKEA_NONE);
             args->FireTrackRectEnd(polygon, rect, EKPoint3d(), EKPoint3d());
         },
         {{"SignalTrackRectAdded", {Plain(polygon)}}}},
        {"no rectangle",
         [&] {
             // The action is right, but without a polygon there is nothing to report.
             m_engine.window->SetAction(EKEA_TRACK_RECT);
             args->FireTrackRectEnd(nullptr, rect, EKPoint3d(), EKPoint3d());
         },
         {}},
        {"drawing", [&] { args->FireObjectEdit(polygon, -1, EKEA_DRAW_POLYGON); },
         {{"SignalObjectDrawing", {Plain(polygon), -1}}}},
        {"editing", [&] { args->FireObjectEdit(polygon, 3, EKEA_SELECT); },
         {{"SignalObjectEdit", {Plain(polygon), 3}}}},
        {"tracked polygon", [&] { args->FireTrackPolygonEnd(polygon); },
         {{"SignalTrackPolygonAdded", {Plain(polygon)}}}},
        {"tracked line", [&] { args->FireTrackPolylineEnd(&polyline); },
         {{"SignalTrackPolylineAdded", {Plain(&polyline)}}}},
        {"network layer", [&] { args->FireAfterNetLayerAdd(layer); }, {{"SignalNetLayerAdded", {Plain(layer)}}}},
        {"network terrain", [&] { args->FireAfterNetTerrainAdd(nullptr); },
         {{"SignalNetTerrainAdded", {Plain(nullptr)}}}},
        {"feature click",
         [&] { m_engine.window->FireFeatureMouseClick(polygonFeature, EKPoint2i(3, 4), EKVec3d(1, 2, 3)); },
         {{"SignalFeatureMouseClick", {Plain(polygonFeature), QPoint(3, 4), QVariantList{1.0, 2.0, 3.0}}}}},
        {"drawn feature",
         [&] { m_engine.window->FireDrawAddFeature(m_engine.hudToolBar); },
         {{"SignalDrawFeatureAdded", {Plain(m_engine.hudToolBar)}}}},
        {"HUD button", [&] { args->FireHudControlMouseDown(m_engine.hudToolBar); },
         {{"SignalHudButtonClicked", {QString("HudPanelToolBar")}}}},
        {"undo and redo",
         [&] {
             EKFeatureArray features;
             // The callbacks before undo and redo must answer 1, and none of the four may emit a
             // signal.
             EXPECT_EQ(args->FireBeforeUndoRedoAddFeature(layer, features), 1);
             EXPECT_EQ(args->FireBeforeUndoRedoDelFeature(layer, features), 1);
             args->FireAfterUndoRedoAddFeature(layer, features);
             args->FireAfterUndoRedoDelFeature(layer, features);
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_log->Clear();
        c.fire();
        const std::vector<Emitted>& got = m_log->All();
        // Asserted, because the loop below uses one index for both lists.
        ASSERT_EQ(got.size(), c.expected.size()) << Text(m_log->Names()).toStdString();
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].name, c.expected[i].name);
            EXPECT_EQ(got[i].args, c.expected[i].args);
        }
    }
}

TEST_F(RenderWidget, RedrawRequestsFromAnyThreadArriveAsOnePaint)
{
    ASSERT_NO_FATAL_FAILURE(Run());
    // The render timer would paint every 10 ms and spoil the count.
    m_widget->StopRenderTimer();
    EXPECT_EQ(m_widget->findChild<QTimer*>(), nullptr);
    // Delivers paints that were already queued, before the counter is installed.
    QApplication::processEvents();

    // Counts the paint events the widget receives.
    struct PaintCounter : QObject
    {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                ++paints;
            // False lets the event pass on, so the widget still paints as usual.
            return false;
        }
    } counter;
    m_widget->installEventFilter(&counter);
    EKRenderWindow* window = m_engine.window->GetRenderWindow();
    // Joined at once, so the request has been made by the time of the check. The count is still 0:
    // the other thread merely leaves a request, and the paint waits for this thread's event loop.
    std::thread([window] { window->Invalidate(); }).join();
    EXPECT_EQ(counter.paints, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 5000));
    // Leaves time for a second paint to show up, so the 1 below means that there was just one.
    QTest::qWait(50);
    EXPECT_EQ(counter.paints, 1);
    m_widget->removeEventFilter(&counter);

    // A request in flight when the widget goes, and one after, find nothing to update.
    std::thread([window] { window->Invalidate(); }).join();
    // The request made above is still undelivered at this point. Processing events afterwards must
    // not reach the deleted widget.
    m_widget.reset();
    QApplication::processEvents();
    // The render window is still alive here, since m_engine.window is not deleted until TearDown.
    std::thread([window] { window->Invalidate(); }).join();
    QApplication::processEvents();
}

TEST_F(RenderWidget, DroppedFilesAreSplitIntoModelsAndOthers)
{
    const QPoint at(30, 40);
    // The events hold a bare pointer to the data, so each result has to outlive the events built
    // on it.
    auto links = [](const QStringList& paths) {
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        data->setUrls(urls);
        return std::unique_ptr<QMimeData>(data);
    };

    std::unique_ptr<QMimeData> text(new QMimeData);
    text->setText("not a file");
    QDragEnterEvent plain(at, Qt::CopyAction, text.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_widget.get(), &plain);
    // Text without URLs is refused, and no highlight is asked for.
    EXPECT_FALSE(plain.isAccepted());
    EXPECT_EQ(Text(m_log->Names()), "");

    // Two models and two other files, mixed, with one suffix in capitals: c.OBJ must count as a
    // model all the same.
    std::unique_ptr<QMimeData> files = links({"/data/a.obj", "/data/b.kml", "/data/c.OBJ", "/data/d.tif"});
    QDragEnterEvent enter(at, Qt::CopyAction, files.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_widget.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    // The highlight comes with the entry and is taken back by a leave or, further down, by the
    // drop.
    EXPECT_EQ(Text(m_log->Names()), "SignalHighLightRender");

    m_log->Clear();
    QDragLeaveEvent leave;
    QApplication::sendEvent(m_widget.get(), &leave);
    EXPECT_EQ(Text(m_log->Names()), "SignalDestroyHighLight");

    // Qt hands a drop only to the widget that accepted the drag's entry.
    QDragEnterEvent again(at, Qt::CopyAction, files.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_widget.get(), &again);
    m_log->Clear();
    QDropEvent drop(at, Qt::CopyAction, files.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_widget.get(), &drop);
    const std::vector<Emitted>& got = m_log->All();
    // The highlight goes first, then models and other files follow in one signal each.
    ASSERT_EQ(Text(m_log->Names()), "SignalDestroyHighLight, SignalAddDragDropModel, SignalAddDragDropFiles");
    // Within each list the files keep the order in which they were dropped, and both signals carry
    // the drop position.
    EXPECT_EQ(got[1].args, (QVariantList{QStringList{"/data/a.obj", "/data/c.OBJ"}, at}));
    EXPECT_EQ(got[2].args, (QVariantList{QStringList{"/data/b.kml", "/data/d.tif"}, at}));

    // Only models, only others, nothing.
    const std::pair<QStringList, const char*> cases[] = {
        {{"/data/a.gcm"}, "SignalDestroyHighLight, SignalAddDragDropModel"},
        {{"/data/b.shp"}, "SignalDestroyHighLight, SignalAddDragDropFiles"},
        {{}, ""},
    };
    // A group without files sends no signal of its own, so no receiver gets an empty list. An
    // empty drop emits nothing at all.
    for (const auto& c : cases) {
        SCOPED_TRACE(Text(c.first).toStdString());
        std::unique_ptr<QMimeData> data = links(c.first);
        QDragEnterEvent enterOnly(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_widget.get(), &enterOnly);
        // Removes the highlight signal of the entry, so that only the drop's own signals are
        // compared.
        m_log->Clear();
        QDropEvent only(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_widget.get(), &only);
        EXPECT_EQ(Text(m_log->Names()), c.second);
    }
}

} // namespace
