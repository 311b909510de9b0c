// Camera flights on a hand-set clock: along a line, around the centre or a feature.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ekcamerastate.h"
#include "ekfeature.h"
#include "ekgeopoint3d.h"
#include "ekgeopolyline3d.h"
#include "headlesswindow.h"

using namespace EKC;

namespace {

// One degree along the equator on a sphere of radius 6378137 m, about 111,319 m. It serves both
// legs of the elbow line, since the first lies on the equator and the second on a meridian.
const double kMetresPerDegree = 6378137.0 * 3.14159265358979323846 / 180.0;

EKCameraState Eye(EKSphereCamera* camera)
{
    EKCameraState state;
    camera->GetEyeCameraState(state);
    return state;
}

// Describes the point looked at, with distance, heading and tilt as seen from there, where Eye()
// gives the camera's own place. Line flights are checked through Eye(), orbits through this one.
EKCameraState Target(EKSphereCamera* camera)
{
    EKCameraState state;
    camera->GetCameraState(state);
    return state;
}

// Heading difference the short way round.
double HeadingGap(double a, double b)
{
    // Wraps the difference into -180 to 180 before taking its size: for 350 and 10, 340 + 540 =
    // 880, fmod leaves 160, and 160 - 180 gives a gap of 20. fmod keeps the sign of its input, so
    // a - b must not fall below -540.
    return std::fabs(std::fmod(a - b + 540.0, 360.0) - 180.0);
}

// East from (10, 0) to (10.01, 0), then north to (10.01, 0.01), absolute heights 0.
EKGeoPolyline3D ElbowLine()
{
    EKGeoPolyline3D line;
    const EKPoint3d points[3] = {EKPoint3d(10.0, 0.0, 0.0), EKPoint3d(10.01, 0.0, 0.0), EKPoint3d(10.01, 0.01, 0.0)};
    line.Make(points, 3);
    line.SetAltitudeMode(2);
    return line;
}

class CameraFlights : public ::testing::Test
{
protected:
    // Draws one frame per call however long the step is, so a flight has to get its place from
    // elapsed time and not from the number of frames.
    void Advance(int64_t ms)
    {
        clock.Advance(ms);
        headless.window->Render();
    }
    // Flies the elbow line 500 m up at 100 m/s, turning 30 degrees a second.
    void StartElbowFlight()
    {
        camera->GetSetting().SetFlyAlongLineSpeed(100.0);
        camera->GetSetting().SetFlyAlongLineRotateSpeed(30.0);
        // This line is destroyed on return while the callers go on flying, so the tests rely on
        // the flight not needing it after the call.
        EKGeoPolyline3D line = ElbowLine();
        camera->FlyAlongWithLine(&line, 500.0, 0.0, 45.0, 0);
        // A failed ASSERT leaves just this helper; the calling test would still run on.
        ASSERT_TRUE(camera->IsFlying());
    }

    // Members are built in this order: the clock before the window, and the window before the
    // camera pointer that is read from it.
    ManualClock clock;
    HeadlessWindow headless;
    EKSphereCamera* camera = headless.Camera();
};

TEST_F(CameraFlights, AlongALineMovesAtTheSpeedAndTurnsAtVertices)
{
    StartElbowFlight();
    // Each advance adds to the ones before, so the rows are checked at 0, 5, 12 and 16 s of
    // flight.
    struct Step
    {
        int64_t advanceMs;
        double lon, lat, heading;
    };
    // 1,113 m east, a 90-degree turn of 3 s at the vertex, then north.
    const double east = 0.01 * kMetresPerDegree;
    // The first leg takes 1,113 m / 100 m/s = 11.13 s. At 12 s the camera has turned for 0.87 s,
    // about 26 degrees, so it heads 64 while standing at the vertex. The turn ends at 14.13 s, and
    // at 16 s it is 1.87 s or about 187 m up the north leg.
    const Step steps[] = {
        {0, 10.0, 0.0, 90.0},
        {5000, 10.0 + 500.0 / kMetresPerDegree, 0.0, 90.0},
        {7000, 10.01, 0.0, 90.0 - 30.0 * (12.0 - east / 100.0)},
        {4000, 10.01, (100.0 * (16.0 - east / 100.0 - 3.0)) / kMetresPerDegree, 0.0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.advanceMs);
        Advance(step.advanceMs);
        const EKCameraState eye = Eye(camera);
        // One metre written in degrees.
        EXPECT_NEAR(eye.m_dLongitude, step.lon, 1.0 / kMetresPerDegree);
        EXPECT_NEAR(eye.m_dLatitude, step.lat, 1.0 / kMetresPerDegree);
        EXPECT_NEAR(eye.m_dAltitude, 500.0, 0.5);
        EXPECT_NEAR(eye.m_dTilt, 45.0, 0.1);
        EXPECT_LT(HeadingGap(eye.m_dHeading, step.heading), 0.2);
        EXPECT_TRUE(camera->IsFlying());
    }
    // The rest of the north leg, then the flight is over at the last vertex.
    Advance(60000);
    // The whole flight lasts 11.13 + 3 + 11.13 = 25.3 s, so 76 s is well past its end.
    EXPECT_FALSE(camera->IsFlying());
    EXPECT_NEAR(Eye(camera).m_dLatitude, 0.01, 1e-6);
    // The qualified name calls EK3DScene's own version even where a derived scene overrides it.
    EXPECT_FALSE(headless.Scene()->EK3DScene::NeedsFrame());
}

TEST_F(CameraFlights, PauseHoldsTheFlightContinueResumesAndStopEndsIt)
{
    StartElbowFlight();
    // At 200 m the camera is still far from the vertex at 1,113 m. Pause, resume and stop thus all
    // fall on the east leg, where longitude alone measures progress.
    Advance(2000);
    EXPECT_TRUE(headless.Scene()->EK3DScene::NeedsFrame());
    camera->PauseFly();
    const EKCameraState paused = Eye(camera);
    Advance(5000);
    EXPECT_NEAR(Eye(camera).m_dLongitude, paused.m_dLongitude, 1e-9);
    EXPECT_TRUE(camera->IsFlying());
    // A paused flight still counts as flying but asks for no frames, unlike the running one above.
    EXPECT_FALSE(headless.Scene()->EK3DScene::NeedsFrame());

    camera->ContinueFly();
    Advance(1000);
    // One second's worth of way, 100 m, and not 600 m: the 5 s spent paused do not count towards
    // the flight.
    EXPECT_NEAR((Eye(camera).m_dLongitude - paused.m_dLongitude) * kMetresPerDegree, 100.0, 1.0);

    camera->StopFly();
    EXPECT_FALSE(camera->IsFlying());
    const EKCameraState stopped = Eye(camera);
    Advance(3000);
    EXPECT_NEAR(Eye(camera).m_dLongitude, stopped.m_dLongitude, 1e-9);
}

TEST_F(CameraFlights, AlongALineTheRightDragAndWheelSteerWhileALeftPressEnds)
{
    StartElbowFlight();
    Advance(1000);
    camera->OnRButtonDown(nullptr, EKPoint2i(400, 300));
    EKPoint2i moved(400, 300 - 50);
    camera->OnMouseMove(nullptr, moved);
    camera->OnRButtonUp(nullptr, moved);
    EXPECT_TRUE(camera->IsFlying());
    // 50 px upwards lower the tilt by 15 degrees, which is 0.3 degrees a pixel.
    EXPECT_NEAR(Eye(camera).m_dTilt, 45.0 - 15.0, 0.1);

    camera->OnMouseWheel(nullptr, -120, EKPoint2i(400, 300));
    EXPECT_TRUE(camera->IsFlying());
    // One wheel step of -120 divides the height by 0.8, so 500 m becomes 625 m.
    EXPECT_NEAR(Eye(camera).m_dAltitude, 500.0 / 0.8, 0.5);
    // The steering stays for the rest of the flight.
    Advance(1000);
    EXPECT_NEAR(Eye(camera).m_dTilt, 30.0, 0.1);
    EXPECT_NEAR(Eye(camera).m_dAltitude, 625.0, 0.5);

    camera->OnLButtonDown(nullptr, EKPoint2i(400, 300));
    camera->OnLButtonUp(nullptr, EKPoint2i(400, 300));
    EXPECT_FALSE(camera->IsFlying());
}

TEST_F(CameraFlights, AroundTheCentreTurnsTheHeadingAndKeepsTheTarget)
{
    headless.LookAt(116.3, 39.9, 50000.0, 30.0);
    // The new distance holds at once: the state is read below before any frame is drawn, and it
    // already says 10000 and not 50000.
    camera->FlyAroundCenter(false, 10000.0, 0, 0);
    EXPECT_TRUE(camera->IsFlying());
    const EKCameraState start = Target(camera);
    EXPECT_NEAR(start.m_dDistance, 10000.0, 1e-6);

    // The turned angles count from the start of the orbit. The last step adds 36 * 60 = 2160
    // degrees, six full turns, so its heading equals that of the step before.
    struct Step
    {
        int64_t advanceMs;
        double turned;
    };
    // Anticlockwise seen from above: the heading falls 36 degrees a second, turn after turn.
    for (const Step& step : {Step{2500, -90.0}, Step{2500, -180.0}, Step{60000, -180.0 - 360.0 * 6}}) {
        SCOPED_TRACE(step.advanceMs);
        Advance(step.advanceMs);
        const EKCameraState now = Target(camera);
        EXPECT_NEAR(now.m_dLongitude, 116.3, 1e-9);
        EXPECT_NEAR(now.m_dLatitude, 39.9, 1e-9);
        EXPECT_NEAR(now.m_dDistance, 10000.0, 1e-6);
        EXPECT_NEAR(now.m_dTilt, 30.0, 1e-9);
        EXPECT_LT(HeadingGap(now.m_dHeading, start.m_dHeading + step.turned), 1e-6);
        // Still flying after six and a half turns: with these arguments the orbit does not end by
        // itself.
        EXPECT_TRUE(camera->IsFlying());
        EXPECT_TRUE(headless.Scene()->EK3DScene::NeedsFrame());
    }
    camera->StopFly();
    const double heading = Target(camera).m_dHeading;
    Advance(1000);
    EXPECT_FALSE(camera->IsFlying());
    // Compared exactly, because nothing may touch the heading once the flight is stopped.
    EXPECT_EQ(Target(camera).m_dHeading, heading);

    // Another flight takes over and ends at its own target.
    camera->FlyAroundCenter(false, 10000.0, 0, 0);
    camera->FlyTo(EKPoint3d(0.0, 0.0, 0.0), 2, 0.0, 0.0, 1e6, 0);
    // FlyTo was called without StopFly. Had the orbit gone on beside it, IsFlying() would still be
    // true here.
    Advance(5000);
    EXPECT_FALSE(camera->IsFlying());
    EXPECT_NEAR(Target(camera).m_dLongitude, 0.0, 1e-9);
}

TEST_F(CameraFlights, AroundTheCentreEndsOnAPressOrTheWheel)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough, as the lambdas in the table capture nothing and get
        // the camera passed in.
        void (*input)(EKSphereCamera*);
    };
    const Case cases[] = {
        {"left press", [](EKSphereCamera* c) { c->OnLButtonDown(nullptr, EKPoint2i(400, 300)); }},
        {"right press", [](EKSphereCamera* c) { c->OnRButtonDown(nullptr, EKPoint2i(400, 300)); }},
        {"middle press", [](EKSphereCamera* c) { c->OnMButtonDown(nullptr, EKPoint2i(400, 300)); }},
        {"wheel", [](EKSphereCamera* c) { c->OnMouseWheel(nullptr, 120, EKPoint2i(400, 300)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        headless.LookAt(116.3, 39.9, 50000.0, 30.0);
        camera->FlyAroundCenter(true, 10000.0, 0, 0);
        Advance(1000);
        c.input(camera);
        const double heading = Target(camera).m_dHeading;
        // Every button is released whichever one was pressed, so that no case hands a held button
        // to the next.
        camera->OnLButtonUp(nullptr, EKPoint2i(400, 300));
        camera->OnRButtonUp(nullptr, EKPoint2i(400, 300));
        camera->OnMButtonUp(nullptr, EKPoint2i(400, 300));
        Advance(1000);
        // An orbit would have turned 36 degrees by now.
        EXPECT_LT(HeadingGap(Target(camera).m_dHeading, heading), 1.0);
        camera->StopFly();
    }
}

TEST_F(CameraFlights, AroundAFeatureOrbitsItsPositionForTheTurnsAsked)
{
    // A local that is destroyed before the fixture's window. The flight around it is limited to
    // one turn and is over by then.
    EKFeature feature;
    auto* point = new EKGeoPoint3D;
    point->SetPosition(20.0, 30.0, 100.0);
    point->SetAltitudeMode(2);
    feature.SetGeometryDirectly(point);
    headless.LookAt(116.3, 39.9, 50000.0, 20.0);

    // The view starts far from the feature, so the checks that follow show the target jumping to
    // the point, height included, before a frame is drawn. Passing true makes the heading rise.
    camera->FlyAroundFeature(&feature, true, 0.0, 1, 0);
    const EKCameraState start = Target(camera);
    EXPECT_NEAR(start.m_dLongitude, 20.0, 1e-9);
    EXPECT_NEAR(start.m_dLatitude, 30.0, 1e-9);
    EXPECT_NEAR(start.m_dAltitude, 100.0, 1e-9);
    // Distance 0 keeps the distance the view had.
    EXPECT_NEAR(start.m_dDistance, 50000.0, 1e-6);

    Advance(2500);
    EXPECT_LT(HeadingGap(Target(camera).m_dHeading, start.m_dHeading + 90.0), 1e-6);
    // 2.5 s + 7.5 s at 36 degrees a second is exactly the one turn asked for, which brings the
    // heading back to where it began.
    Advance(7500);
    EXPECT_FALSE(camera->IsFlying());
    EXPECT_LT(HeadingGap(Target(camera).m_dHeading, start.m_dHeading), 1e-6);

    camera->SetFlyID(3);
    EXPECT_EQ(camera->GetFlyID(), 3);
}

} // namespace
