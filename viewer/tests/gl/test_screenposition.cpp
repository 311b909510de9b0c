// Positions under screen points through the engine facade on the real OpenGL device.
#include "engine/kvrengine.h"
#include "tool/kvrscreenpositiontool.h"

#include "ekcamerastate.h"
#include "ekfeature.h"
#include "ekgeopoint3d.h"
#include "ekgeopolyline3d.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "ekhittestitem.h"
#include "ekiconpointstyle3d.h"
#include "ekmemorylayer.h"
#include "ekspherecamera.h"
#include "ekworkspace.h"
#include "tempappdata.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

using namespace EKC;
using namespace KVR;

namespace {

// The host widget, the engine window and the picked pixels all derive from this size; the centre
// is (160, 120).
const int kWidth = 320;
const int kHeight = 240;

// A started facade in a native widget looking straight down at (116.3, 39.9). All cases share
// one process, and the user configuration database stays open for it, so one application-data
// folder serves the whole suite.
class ScreenPosition : public testing::Test
{
protected:
    // Runs once before the first case, so the folder exists before any engine starts and outlives
    // each of them.
    static void SetUpTestSuite() { s_pAppData = new TestSupport::TempAppData; }
    static void TearDownTestSuite()
    {
        delete s_pAppData;
        s_pAppData = nullptr;
    }

    void SetUp() override
    {
        // The graphics device is chosen before Init starts the engine.
        EKWorkSpace::SetGraphicsDeviceFactory(nullptr);
        EKWorkSpace::Instance()->SetGraphicsDeviceType(1);
        m_pHost.reset(new QWidget);
        // The engine draws into a window handle, so the widget needs a native window of its own,
        // and Qt must not paint over it through its backing store.
        m_pHost->setAttribute(Qt::WA_NativeWindow);
        m_pHost->setAttribute(Qt::WA_PaintOnScreen);
        m_pHost->resize(kWidth, kHeight);
        m_pHost->show();
        QApplication::processEvents();
        ASSERT_TRUE(m_engine.Init((HWND)m_pHost->winId()));
        m_engine.window->OnSize(kWidth, kHeight);
        LookAt(20000.0);
    }

    void TearDown() override
    {
        // The engine window goes before the widget whose handle it was given. The pointers are
        // cleared because m_engine is a fixture member and is destroyed only after TearDown; the
        // scene is not deleted here.
        delete m_engine.window;
        m_engine.window = nullptr;
        m_engine.scene = nullptr;
        m_pHost.reset();
    }

    // Moves the camera at once and draws a frame, so that the queries that follow work on the new
    // view.
    void LookAt(double distance)
    {
        EKCameraState state;
        state.m_dLongitude = 116.3;
        state.m_dLatitude = 39.9;
        state.m_dDistance = distance;
        state.m_nAltitudeMode = 2;
        m_engine.scene->GetSphereCamera()->JumpTo(state, false);
        Frame();
    }

    void Frame()
    {
        m_engine.window->Refresh();
        m_engine.Render();
    }

    // Hands the geometry to a new feature and the feature to the memory layer, then draws a frame
    // so the feature is on screen before it is picked. Callers pass a heap object and do not
    // delete it.
    void Add(EKGeometry* geometry)
    {
        auto* feature = new EKFeature;
        feature->SetGeometryDirectly(geometry);
        ASSERT_TRUE(m_engine.scene->GetMemoryLayer()->AddFeature(feature));
        Frame();
    }

    static TestSupport::TempAppData* s_pAppData;
    std::unique_ptr<QWidget> m_pHost;
    KVREngine m_engine;
    const EKPoint2i m_centre{kWidth / 2, kHeight / 2};
};

TestSupport::TempAppData* ScreenPosition::s_pAppData = nullptr;

// The marker floats at altitude 50 over the view centre. Getting exactly 50 back, not a ground
// height near 0, shows that the position is the feature's own and not a point computed on the
// terrain.
TEST_F(ScreenPosition, APointFeatureGivesItsOwnPosition)
{
    auto* marker = new EKGeoMarker;
    marker->SetPosition(116.3, 39.9, 50.0);
    marker->SetAltitudeMode(2);
    auto* style = new EKMarkerStyle3D;
    // Unreadable: drawn and picked as a small dot.
    style->SetIconPath("missing-icon.png");
    marker->SetStyleDirectly(style);
    Add(marker);

    // Starts at values no correct answer has, so an output that was never written fails the
    // checks.
    EKPoint3d position(-1.0, -1.0, -1.0);
    GetGeoPositionAtScreenPoint(position, m_centre, &m_engine);
    EXPECT_DOUBLE_EQ(position.x, 116.3);
    EXPECT_DOUBLE_EQ(position.y, 39.9);
    EXPECT_DOUBLE_EQ(position.z, 50.0);
}

// The line runs from 116.2 to 116.4 and so passes under the centre at 116.3. Unlike a marker it
// has no single position to return, so the result is a computed ground point and is compared with
// a tolerance.
TEST_F(ScreenPosition, ALineGivesTheGroundUnderTheCursor)
{
    auto* line = new EKGeoPolyline3D;
    const EKPoint3d points[] = {{116.2, 39.9, 0}, {116.4, 39.9, 0}};
    line->Make(points, 2);
    Add(line);

    EKPoint3d position(-1.0, -1.0, -1.0);
    GetGeoPositionAtScreenPoint(position, m_centre, &m_engine);
    EXPECT_NEAR(position.x, 116.3, 1e-4);
    EXPECT_NEAR(position.y, 39.9, 1e-4);
    EXPECT_NEAR(position.z, 0.0, 1.0);

    // The terrain query must find the same spot with the line in the way.
    EKPoint3d ground(-1.0, -1.0, -1.0);
    EXPECT_TRUE(GetTerrainPositionAtScreenPoint(m_centre.x, m_centre.y, ground, &m_engine));
    EXPECT_NEAR(ground.x, 116.3, 1e-4);
    EXPECT_NEAR(ground.y, 39.9, 1e-4);
    EXPECT_NEAR(ground.z, 0.0, 1.0);
}

TEST_F(ScreenPosition, TheSkyLeavesTheOutputAlone)
{
    // From 40,000 km the globe fills only the middle of the view, so the left and right edges at
    // half height, (0, 120) and (319, 120), show sky.
    LookAt(40000000.0);
    for (const EKPoint2i& corner : {EKPoint2i(0, kHeight / 2), EKPoint2i(kWidth - 1, kHeight / 2)}) {
        SCOPED_TRACE(corner.x);
        // Three different values reveal a write to any one coordinate. The terrain query reports
        // the miss by returning false, while the other query just leaves its output unchanged.
        EKPoint3d position(1.0, 2.0, 3.0);
        GetGeoPositionAtScreenPoint(position, corner, &m_engine);
        EXPECT_EQ(position.x, 1.0);
        EXPECT_EQ(position.y, 2.0);
        EXPECT_EQ(position.z, 3.0);
        EXPECT_FALSE(GetTerrainPositionAtScreenPoint(corner.x, corner.y, position, &m_engine));
    }
}

TEST_F(ScreenPosition, AHudControlGivesTheGroundBelowIt)
{
    // Inside the tool bar's "navigate" button (bottom centre, 139 px left of the middle).
    const EKPoint2i onButton(kWidth / 2 - 139 + 16, kHeight - 42 - 16);
    EKHitTestItem item;
    // Proves that the pixel, (37, 182) at this window size, really lies on the button. If the tool
    // bar layout changes, the test stops here instead of passing on bare ground.
    ASSERT_TRUE(m_engine.scene->HitTest(onButton, item, true, true, true, true, 0));
    ASSERT_EQ(item.GetRenderer()->GetName(), "navigate");

    EKPoint3d ground(-1.0, -1.0, -1.0);
    // The terrain point under the button is the reference; the general query must match it
    // exactly, so the HUD control adds no position of its own.
    ASSERT_TRUE(GetTerrainPositionAtScreenPoint(onButton.x, onButton.y, ground, &m_engine));
    EKPoint3d position(-1.0, -1.0, -1.0);
    GetGeoPositionAtScreenPoint(position, onButton, &m_engine);
    EXPECT_DOUBLE_EQ(position.x, ground.x);
    EXPECT_DOUBLE_EQ(position.y, ground.y);
    EXPECT_DOUBLE_EQ(position.z, ground.z);
    // The button is well off centre, so the ground below it is only roughly at the camera's
    // target, hence the wide tolerance.
    EXPECT_NEAR(position.x, 116.3, 0.2);
    EXPECT_NEAR(position.y, 39.9, 0.2);
}

} // namespace
