// Globe windows without X or GL: device binding, viewports, frames only when dirty, start values.
#include <gtest/gtest.h>

#include "ekeditrenderer.h"
#include "ekggrid.h"
#include "ekrenderargs.h"
#include "ekrenderwindow.h"
#include "ekviewport.h"
#include "ekworkspace.h"
#include "headlesswindow.h"

using namespace EKC;

namespace {

EKGraphicsDevice* NoDevice()
{
    return nullptr;
}

// A device that cannot make render windows.
EKGraphicsDevice* WindowlessDevice()
{
    // Static, so that each call returns the same address: the last check of
    // NoDeviceOrNoRenderWindowMeansNoScene compares against it, and the workspace still holds it
    // after the windows are gone.
    static GDTest::DeviceDouble device;
    return &device;
}

TEST(HeadlessWindow, ViewportFractionsBecomePixelsWithTheOriginAtTheTop)
{
    struct Case
    {
        double left, top, width, height;
        int actualLeft, actualBottom, actualWidth, actualHeight;
    };
    // The input top is measured down from the upper edge, the expected bottom up from the lower
    // one. In the second row the height is 0.25 * 600 = 150 and the top is 0, so the bottom is 600
    // - 0 - 150 = 450. In the third the top is 300 and the height 300, which leaves a bottom of 0.
    const Case cases[] = {
        {0.0, 0.0, 1.0, 1.0, 0, 0, 800, 600},
        {0.0, 0.0, 0.5, 0.25, 0, 450, 400, 150},
        {0.5, 0.5, 0.5, 0.5, 400, 0, 400, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << "," << c.top << "," << c.width << "," << c.height);
        GDTest::UseFakeGraphicsDevice();
        EKGlobe3DWindow window(0);
        ASSERT_NE(window.GetGlobe3DScene(), nullptr);
        EKViewport* viewport = window.AddViewport(c.left, c.top, c.width, c.height, 0);
        ASSERT_NE(viewport, nullptr);
        // The viewport is added before the window has this size, so the pixel values have to be
        // worked out again from the stored fractions here.
        window.OnSize(800, 600);
        EXPECT_EQ(viewport->GetActualLeft(), c.actualLeft);
        EXPECT_EQ(viewport->GetActualBottom(), c.actualBottom);
        EXPECT_EQ(viewport->GetActualWidth(), c.actualWidth);
        EXPECT_EQ(viewport->GetActualHeight(), c.actualHeight);
        EXPECT_NE(dynamic_cast<EKSphereCamera*>(viewport->GetCamera()), nullptr);
    }
}

TEST(HeadlessWindow, NoDeviceOrNoRenderWindowMeansNoScene)
{
    // The order matters: the factory that does give a device comes last, and the check after the
    // loop expects the workspace to hold that device.
    for (auto factory : {&NoDevice, &WindowlessDevice}) {
        EKWorkSpace::SetGraphicsDeviceFactory(factory);
        auto window = std::make_unique<EKGlobe3DWindow>(0);
        EXPECT_EQ(window->GetGlobe3DScene(), nullptr);
        EXPECT_EQ(window->AddViewport(0, 0, 1, 1, 0), nullptr);
        // From here to the end of the round, each call has to cope with a window that has no
        // scene; most of them pass simply by returning.
        window->OnSize(800, 600);
        window->Refresh();
        window->Render();
        window->OnMouseMove(0, EKPoint2i(10, 10));
        window->OnLButtonDown(1, EKPoint2i(10, 10));
        EXPECT_EQ(window->GetSelectedObject(), nullptr);
        // Destroyed inside the round, so that tearing down a window without a scene is covered too
        // and the next factory starts with no window alive.
        window.reset();
    }
    // The workspace keeps its device although no render window could be made on it and the windows
    // are gone.
    EXPECT_EQ(EKWorkSpace::Instance()->GetGraphicsDevice(), WindowlessDevice());
}

TEST(HeadlessWindow, DrawsOnlyWhenSomethingChanged)
{
    HeadlessWindow headless;
    auto* renderWindow = static_cast<GDTest::CountingRenderWindow*>(headless.window->GetRenderWindow());
    EXPECT_EQ(EKWorkSpace::Instance()->GetGraphicsDevice(), headless.device);
    // No Refresh comes before this: a new window starts out dirty, so its first Render draws one
    // frame and swaps once.
    headless.window->Render();
    const int frames = headless.device->m_nBeginFrames;
    const int swaps = renderWindow->m_nSwaps;
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(swaps, 1);

    headless.window->Render();
    EXPECT_EQ(headless.device->m_nBeginFrames, frames);
    EXPECT_EQ(renderWindow->m_nSwaps, swaps);

    // One Refresh pays for one frame. The first Render draws and clears the mark, the second finds
    // nothing to do, so the total goes from 1 to 2.
    headless.window->Refresh();
    headless.window->Render();
    headless.window->Render();
    EXPECT_EQ(headless.device->m_nBeginFrames, frames + 1);
    EXPECT_EQ(renderWindow->m_nSwaps, swaps + 1);
    EXPECT_EQ(headless.window->GetFrameCount(), 2);

    // A setter given the value it holds changes nothing, as a per-frame call must.
    headless.Camera()->SetCenterTilt(0.0);
    headless.window->Render();
    EXPECT_EQ(headless.device->m_nBeginFrames, frames + 1);

    // The tilt held is 0, so 30 is a real change, and the camera itself makes the window dirty
    // without a Refresh.
    headless.Camera()->SetCenterTilt(30.0);
    headless.window->Render();
    EXPECT_EQ(headless.device->m_nBeginFrames, frames + 2);

    const int refreshes = headless.window->GetRefreshCount();
    // Counts as a refresh and also draws before it returns; no Render follows, yet the device has
    // begun a third frame beyond the baseline.
    headless.window->ImmediatelyRefresh();
    EXPECT_EQ(headless.window->GetRefreshCount(), refreshes + 1);
    EXPECT_EQ(headless.device->m_nBeginFrames, frames + 3);
}

TEST(HeadlessWindow, StartValues)
{
    HeadlessWindow headless;
    EKGlobe3DScene* scene = headless.Scene();
    struct Shown
    {
        const char* name;
        EKRenderer* renderer;
        bool visible;
    };
    // The getters return different types, held here as their common base so that one loop can
    // check them all. A null fails at once, because the next line calls through the pointer.
    const Shown shown[] = {
        {"atmosphere", scene->GetAtmosphere(), true},   {"stars", scene->GetStarsRenderer(), true},
        {"status bar", scene->GetStatusBar(), true},    {"control panel", scene->GetControlPanel(), true},
        {"scale bar", scene->GetScalerControl(), true}, {"sun", scene->GetSunRenderer(), false},
        {"grid", scene->GetLatLonGrid(), false},        {"overview", scene->GetOverviewControl(), false},
    };
    for (const Shown& s : shown) {
        SCOPED_TRACE(s.name);
        ASSERT_NE(s.renderer, nullptr);
        EXPECT_EQ(s.renderer->IsVisible(), s.visible);
    }
    EXPECT_EQ(scene->GetStatusBar()->GetLonLatShowMode(), 2);
    EXPECT_EQ(scene->GetRulerDistance()->GetUnitMode(), 0);
    EXPECT_EQ(scene->GetRulerArea()->GetUnitMode(), 0);
    EKRenderArgs* args = scene->GetRenderArgs();
    EXPECT_FALSE(args->IsAntialiasing());
    EXPECT_EQ(args->m_bObjectSnap, 0);
    EXPECT_DOUBLE_EQ(args->GetTerrainExaggerate(), 1.0);
    // The field is public and is read directly below, so it must be the same object that the
    // getter returns.
    EXPECT_EQ(args->GetGGrid(), args->m_pGGrid);
    EXPECT_FLOAT_EQ(args->m_pGGrid->m_fContourInterval, 20.0f);
    EXPECT_NE(args->GetDefaultPolygonStyle(), nullptr);
    EXPECT_FALSE(headless.window->GetFeatureMouseOverEnable());
    EXPECT_FALSE(headless.window->GetFeatureMouseOverHighlight());
    EXPECT_EQ(headless.window->GetAction(), EKEA_NONE);
    EXPECT_FALSE(EKEditRenderer::_useSnapping);
    EXPECT_EQ(scene->GetCamera(), headless.Camera());
    // Null until a bar is added to the scene's HUD control list.
    EXPECT_EQ(scene->GetHistoryDataBar(), nullptr);
    EXPECT_EQ(scene->ConnectServer2("127.0.0.1", 1500, "u", "p"), 3);

    EKCameraState state;
    headless.Camera()->GetCameraState(state);
    EXPECT_DOUBLE_EQ(state.m_dLongitude, 0.0);
    EXPECT_DOUBLE_EQ(state.m_dLatitude, 0.0);
    EXPECT_DOUBLE_EQ(state.m_dDistance, 20000000.0);
    EXPECT_DOUBLE_EQ(state.m_dTilt, 0.0);
}

} // namespace
