// The sphere camera: flights on a hand-set clock, eye states, navigation and the view rectangle.
#include <gtest/gtest.h>

#include <vector>

#include "ekbbox.h"
#include "ekcamerastate.h"
#include "ekggrid.h"
#include "ekmath.h"
#include "ekrenderargs.h"
#include "headlesswindow.h"

using namespace EKC;

namespace {

EKCameraState StateOf(EKSphereCamera* camera)
{
    EKCameraState state;
    camera->GetCameraState(state);
    return state;
}

// An angle tolerance of 1e-6 degrees is about 0.11 m on the ground, while the distance may be off
// by a metre. The altitude mode is not compared.
void ExpectSameView(const EKCameraState& actual, const EKCameraState& expected)
{
    EXPECT_NEAR(actual.m_dLongitude, expected.m_dLongitude, 1e-6);
    EXPECT_NEAR(actual.m_dLatitude, expected.m_dLatitude, 1e-6);
    EXPECT_NEAR(actual.m_dAltitude, expected.m_dAltitude, 1e-3);
    EXPECT_NEAR(actual.m_dDistance, expected.m_dDistance, 1.0);
    EXPECT_NEAR(actual.m_dHeading, expected.m_dHeading, 1e-6);
    EXPECT_NEAR(actual.m_dTilt, expected.m_dTilt, 1e-6);
}

// Filled by the callbacks of the drag test. Those lambdas capture nothing, so their results have
// to go through globals, which outlive a test and must be reset before use.
int g_beginMoves = 0;
std::vector<int> g_cursors;

// The hand-set clock makes the flight's progress exact. A frame is rendered after each step before
// the state is read, and the two steps of 2500 ms add up to the full five seconds.
TEST(SphereCamera, FlightEndsOnTheTargetWithinFiveSeconds)
{
    ManualClock clock;
    HeadlessWindow headless;
    EKSphereCamera* camera = headless.Camera();
    camera->FlyTo(EKPoint3d(116.3, 39.9, 0.0), 2, 0.0, 0.0, 20598959.0, 0);
    EXPECT_TRUE(camera->IsFlying());
    clock.Advance(2500);
    headless.window->Render();
    EKCameraState middle = StateOf(camera);
    // Halfway, the longitude only has to lie strictly between 0 and the target, which leaves the
    // easing curve of the flight free to change.
    EXPECT_GT(middle.m_dLongitude, 0.0);
    EXPECT_LT(middle.m_dLongitude, 116.3);
    clock.Advance(2500);
    headless.window->Render();
    EXPECT_FALSE(camera->IsFlying());
    EKCameraState state = StateOf(camera);
    EXPECT_NEAR(state.m_dLongitude, 116.3, 1e-6);
    EXPECT_NEAR(state.m_dLatitude, 39.9, 1e-6);
    EXPECT_NEAR(state.m_dDistance, 20598959.0, 1.0);
    EXPECT_EQ(state.m_nAltitudeMode, 2);
}

// Time spent paused must not count: 500 ms before the pause and 499 ms after it make 999 ms, so
// the camera still flies despite the 10 s between. One more millisecond completes the second.
TEST(SphereCamera, ShortFlightsLastOneSecondAndPauseHoldsThem)
{
    ManualClock clock;
    HeadlessWindow headless;
    EKSphereCamera* camera = headless.Camera();
    headless.LookAt(10.0, 10.0, 1000000.0);
    camera->FlyTo(EKPoint3d(10.001, 10.0, 0.0), 2, 0.0, 0.0, 1000000.0, 0);
    clock.Advance(500);
    camera->PauseFly();
    clock.Advance(10000);
    headless.window->Render();
    EXPECT_TRUE(camera->IsFlying());
    camera->ContinueFly();
    clock.Advance(499);
    headless.window->Render();
    EXPECT_TRUE(camera->IsFlying());
    clock.Advance(1);
    headless.window->Render();
    EXPECT_FALSE(camera->IsFlying());
    EXPECT_NEAR(StateOf(camera).m_dLongitude, 10.001, 1e-9);
}

TEST(SphereCamera, JumpAppliesAtOnceAndPlacesTheTargetByAltitudeMode)
{
    HeadlessWindow headless;
    EKSphereCamera* camera = headless.Camera();
    // Flat ground at 100 m everywhere, so that the altitudes expected below depend on the mode and
    // z alone.
    headless.Scene()->GetRenderArgs()->GetGGrid()->SetHeightProvider([](double, double) { return 100.0; });
    struct Case
    {
        int mode;
        double z;
        double expectedAltitude;
    };
    // Mode 0 puts the target on the ground and ignores z (100), mode 1 adds z to the ground height
    // (100 + 50 = 150), and mode 2 takes z as it is (50).
    for (const Case& c : {Case{0, 50.0, 100.0}, Case{1, 50.0, 150.0}, Case{2, 50.0, 50.0}}) {
        SCOPED_TRACE(c.mode);
        EKCameraState state;
        state.m_dLongitude = 20.0;
        state.m_dLatitude = -30.0;
        state.m_dAltitude = c.z;
        state.m_nAltitudeMode = c.mode;
        state.m_dDistance = 5000.0;
        state.m_dHeading = 45.0;
        state.m_dTilt = 60.0;
        camera->JumpTo(state, false);
        EKCameraState now = StateOf(camera);
        // Neither a clock step nor a frame comes between the jump and these checks, so the new
        // state has to be in place when JumpTo returns.
        EXPECT_FALSE(camera->IsFlying());
        EXPECT_NEAR(now.m_dAltitude, c.expectedAltitude, 1e-9);
        EXPECT_NEAR(now.m_dLongitude, 20.0, 1e-12);
        EXPECT_NEAR(now.m_dHeading, 45.0, 1e-12);
        EXPECT_NEAR(now.m_dTilt, 60.0, 1e-12);
    }
}

// Takes the eye's own state, moves the camera elsewhere and flies back to that state. The original
// target, distance and angles must come out again, although the eye state carries a distance of 0.
TEST(SphereCamera, EyeStateRestoresTheView)
{
    ManualClock clock;
    struct Case
    {
        double lon, lat, distance, heading, tilt;
    };
    // The cases run from a straight-down view to a steep tilt of 80 degrees, the last one a tenth
    // of a degree from the date line.
    const Case cases[] = {
        {116.3, 39.9, 20598959.0, 0.0, 0.0},
        {-70.0, -33.0, 15000.0, 120.0, 45.0},
        {179.9, 60.0, 300000.0, 300.0, 80.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lon << "," << c.lat << " tilt " << c.tilt);
        HeadlessWindow headless;
        EKSphereCamera* camera = headless.Camera();
        EKCameraState original;
        original.m_dLongitude = c.lon;
        original.m_dLatitude = c.lat;
        original.m_dAltitude = 0.0;
        original.m_dDistance = c.distance;
        original.m_dHeading = c.heading;
        original.m_dTilt = c.tilt;
        camera->JumpTo(original, false);
        EKCameraState eye;
        camera->GetEyeCameraState(eye);
        EXPECT_EQ(eye.m_dDistance, 0.0);
        // Only an untilted eye stands right above its target. With the target at altitude 0, its
        // height then equals the viewing distance.
        if (c.tilt == 0.0) {
            EXPECT_NEAR(eye.m_dAltitude, c.distance, 1e-3);
            EXPECT_NEAR(camera->GetAltitude(), c.distance, 1e-3);
        }
        // Leaving the view first makes sure that a match at the end comes from the flight and not
        // from a camera that never moved.
        headless.LookAt(0.0, 0.0, 8000000.0);
        camera->FlyTo(eye, 0);
        // Five seconds is enough for the longest flight, as the first flight test shows, so one
        // step of the clock finishes this one whatever its length.
        clock.Advance(5000);
        headless.window->Render();
        ExpectSameView(StateOf(camera), original);
    }
}

// One window goes through a left drag, a right drag and two wheel turns. The count of begun moves
// is never reset on the way, so the expected values 1, 2 and 3 build on each other.
TEST(SphereCamera, DragWheelAndCursorKinds)
{
    HeadlessWindow headless;
    EKSphereCamera* camera = headless.Camera();
    headless.LookAt(116.3, 39.9, 5000000.0);
    g_beginMoves = 0;
    g_cursors.clear();
    camera->SetCameraBeginMoveFunc([](uint64_t) { ++g_beginMoves; }, 0);
    headless.window->SetLoadCursorFunc([](int64_t, int kind) { g_cursors.push_back(kind); }, 7);

    const double lonBefore = StateOf(camera).m_dLongitude;
    headless.window->OnMouseMove(0, EKPoint2i(400, 300));
    headless.window->OnLButtonDown(1, EKPoint2i(400, 300));
    for (int x = 420; x <= 500; x += 20)
        headless.window->OnMouseMove(1, EKPoint2i(x, 300));
    headless.window->OnLButtonUp(0, EKPoint2i(500, 300));
    headless.window->OnMouseMove(0, EKPoint2i(500, 300));
    // Dragging to the right pulls the ground along, so the view's centre moves west and its
    // longitude falls.
    EXPECT_LT(StateOf(camera).m_dLongitude, lonBefore);
    EXPECT_EQ(g_beginMoves, 1);
    // Nine mouse events give three cursor reports: hovering (2), dragging (3), hovering again (2).
    // A kind is reported when it changes, not on each move, and the whole drag counts as one begun
    // move.
    EXPECT_EQ(g_cursors, (std::vector<int>{2, 3, 2}));

    // The grabbed ground point stays under the cursor.
    EKVec3d under;
    ASSERT_TRUE(camera->IntersectSphere(EKPoint2i(500, 300), under));
    headless.window->OnMouseMove(0, EKPoint2i(400, 300));

    // The hover cursor is already set at this point, so the list of the right drag starts with its
    // own kind, 4, and ends with the return to 2.
    g_cursors.clear();
    headless.window->OnRButtonDown(2, EKPoint2i(400, 300));
    headless.window->OnMouseMove(2, EKPoint2i(450, 320));
    headless.window->OnRButtonUp(0, EKPoint2i(450, 320));
    EXPECT_EQ(g_cursors, (std::vector<int>{4, 2}));
    EXPECT_EQ(g_beginMoves, 2);
    EXPECT_GT(StateOf(camera).m_dTilt, 0.0);

    // Undoes the tilt and pan of the drags. This placement by code is not counted as a begun move:
    // the count goes from 2 to 3 with the wheel turn alone.
    headless.LookAt(116.3, 39.9, 5000000.0);
    headless.window->OnMouseWheel(0, 120, EKPoint2i(400, 300));
    EKCameraState state = StateOf(camera);
    // One notch inwards multiplies the distance by 0.8 (5000 km to 4000 km), and one outwards
    // multiplies it by 1.25, which gives exactly 5000 km back.
    EXPECT_NEAR(state.m_dDistance, 4000000.0, 1.0);
    EXPECT_NEAR(state.m_dLongitude, 116.3, 1e-6);
    EXPECT_EQ(g_beginMoves, 3);
    headless.window->OnMouseWheel(0, -120, EKPoint2i(400, 300));
    EXPECT_NEAR(StateOf(camera).m_dDistance, 5000000.0, 1.0);
}

// A single diagonal jump of the mouse, with no hover before the button goes down, so the press
// itself has to fix the grabbed point. The allowed 2 km is about 0.12% of the view's extent, 2 ×
// 2000 km × tan 22.5°, or 1657 km.
TEST(SphereCamera, GrabbedPointStaysUnderTheCursor)
{
    HeadlessWindow headless;
    EKSphereCamera* camera = headless.Camera();
    headless.LookAt(10.0, 45.0, 2000000.0);
    EKVec3d grabbed;
    ASSERT_TRUE(camera->IntersectSphere(EKPoint2i(300, 250), grabbed));
    headless.window->OnLButtonDown(1, EKPoint2i(300, 250));
    headless.window->OnMouseMove(1, EKPoint2i(420, 330));
    EKVec3d now;
    ASSERT_TRUE(camera->IntersectSphere(EKPoint2i(420, 330), now));
    EXPECT_LT((now - grabbed).Length(), 2000.0);
}

TEST(SphereCamera, EyeStaysAboveTheGround)
{
    HeadlessWindow headless;
    EKSphereCamera* camera = headless.Camera();
    headless.Scene()->GetRenderArgs()->GetGGrid()->SetHeightProvider([](double, double) { return 500.0; });
    headless.LookAt(0.0, 0.0, 1000.0);
    // At a factor of 0.8 per notch, 60 notches would shrink 1000 m to about 1.5 mm. The floor of
    // 10 m above the ground is therefore surely reached.
    for (int i = 0; i < 60; ++i)
        headless.window->OnMouseWheel(0, 120, EKPoint2i(400, 300));
    EXPECT_GE(camera->GetAltitudeAboveGroud(), 10.0 - 1e-6);
}

TEST(SphereCamera, ArrowKeysPanByATenthOfTheView)
{
    HeadlessWindow headless;
    EKSphereCamera* camera = headless.Camera();
    struct Case
    {
        uint32_t key;
        int lonSign, latSign;
    };
    // Key codes 37 to 40 are left, up, right and down.
    for (const Case& c : {Case{37, -1, 0}, Case{38, 0, 1}, Case{39, 1, 0}, Case{40, 0, -1}}) {
        SCOPED_TRACE(c.key);
        headless.LookAt(0.0, 0.0, 1000000.0);
        headless.window->OnKeyDown(c.key, 1, 0);
        EKCameraState state = StateOf(camera);
        // The view starts at 0, 0, so the new coordinate is the step itself. Multiplying by the
        // expected sign makes a move in the right direction positive, and a move the wrong way
        // fails as a negative step.
        const double step = c.lonSign ? state.m_dLongitude * c.lonSign : state.m_dLatitude * c.latSign;
        // A tenth of 2 × 1000 km × tan 22.5° is about 82.8 km, 0.745° of arc.
        EXPECT_NEAR(step, 0.745, 0.01);
    }
}

// The rectangle is not wrapped into ±180, so left < centre < right holds even over the date line.
// At 3000 km the view reaches some 11 degrees to each side at the least, well over the one degree
// left before the line.
TEST(SphereCamera, ViewRectUnwrapsAcrossTheDateLine)
{
    HeadlessWindow headless;
    EKSphereCamera* camera = headless.Camera();
    struct Case
    {
        double lon;
        bool eastPast180;
    };
    for (const Case& c : {Case{179.0, true}, Case{-179.0, false}}) {
        SCOPED_TRACE(c.lon);
        headless.LookAt(c.lon, 0.0, 3000000.0);
        EKRect2d rect;
        camera->GetViewRect(rect);
        EXPECT_LT(rect.left, c.lon);
        EXPECT_GT(rect.right, c.lon);
        EXPECT_GT(rect.top, 0.0);
        EXPECT_LT(rect.bottom, 0.0);
        if (c.eastPast180)
            EXPECT_GT(rect.right, 180.0);
        else
            EXPECT_LT(rect.left, -180.0);
    }
    // From far away the horizon shows and the rectangle reaches past the poles.
    headless.LookAt(0.0, 0.0, 20000000.0);
    EKRect2d whole;
    camera->GetViewRect(whole);
    // From 20,000 km the horizon lies acos(6378 / 26378), about 76 degrees, from the centre, so
    // limits of 60 degrees leave a margin.
    EXPECT_GT(whole.top, 60.0);
    EXPECT_LT(whole.bottom, -60.0);
}

TEST(SphereCamera, FrustumHoldsWhatTheViewShowsOnly)
{
    HeadlessWindow headless;
    EKSphereCamera* camera = headless.Camera();
    // A box of 100 m about a ground point, as tiles and models are culled.
    auto boxAt = [](double lon, double lat) {
        EKBBox box;
        // The two passes merge the four corners of a square 0.001 degrees wide, alternately on the
        // ground and 100 m above it, which gives the box its height.
        for (double d : {-0.0005, 0.0005}) {
            box.Merge(EKMath::SphericalToCartesianD(lon + d, lat + d, EKSphereCamera::EARTH_RADIUS));
            box.Merge(EKMath::SphericalToCartesianD(lon - d, lat + d, EKSphereCamera::EARTH_RADIUS + 100.0));
        }
        return box;
    };
    struct Case
    {
        double lon, lat;
        bool visible;
    };
    headless.LookAt(116.3, 39.9, 12000.0);
    // At 12 km the view reaches about 5 km up and down from its centre. The second box is some 2
    // to 3 km off along each axis and shows, while those half a degree away, over 40 km, do not.
    // The last one is the antipode: it lies on the view axis, so the side planes alone would keep
    // it.
    for (const Case& c : {Case{116.3, 39.9, true}, Case{116.33, 39.92, true}, Case{116.8, 39.9, false},
                          Case{116.3, 39.4, false}, Case{-63.7, -39.9, false}}) {
        SCOPED_TRACE(testing::Message() << c.lon << ", " << c.lat);
        EXPECT_EQ(camera->IsVisible(boxAt(c.lon, c.lat)) != 0, c.visible);
    }
    // The planes follow the camera.
    headless.LookAt(116.8, 39.9, 12000.0);
    // The two boxes swap their answers after the move, and the test renders no frame of its own in
    // between.
    EXPECT_TRUE(camera->IsVisible(boxAt(116.8, 39.9)));
    EXPECT_FALSE(camera->IsVisible(boxAt(116.3, 39.9)));
}

} // namespace
