// Camera: pose and lazy view matrix, turning, underground height, callbacks, render budget,
// projection through the viewport and pixel lengths.
#include <gtest/gtest.h>

#include <cmath>

#include "ekcamera.h"
#include "ekmath.h"
#include "ekviewport.h"
#include "testclock.h"

using namespace EKC;

namespace {

const double kPi = 3.14159265358979323846;

// Compares component by component, so the tolerance bounds each axis and not the distance between
// the points.
void ExpectVecNear(const EKVec3d& actual, const EKVec3d& expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

EKQua4d AngleAxis(double angle, const EKVec3d& axis)
{
    EKQua4d q;
    q.FromAngleAxis(angle, axis);
    return q;
}

// Opens the protected state a derived globe camera would set.
class ProbeCamera : public EKCamera
{
public:
    void SetUndergroundDepth(double depth) { m_dUndergroundDepth = depth; }
    // Sets the flag and the axis together, since Yaw is expected to turn about the axis only when
    // it is marked as fixed.
    void FixYaw(const EKVec3d& axis)
    {
        m_bYawFixed = 1;
        m_vYawFixedAxis = axis;
    }
    // Calls the stored function directly with the stored context and a null viewport. A render
    // function must have been set first, because the pointer is not checked here.
    unsigned char CallRenderFunc() { return m_pRenderFunc(m_nRenderContext, this, nullptr, 1); }
};

struct CallbackLog
{
    uint64_t context = 0;
    int a = 0;
    int b = 0;
    double x = 0, y = 0, z = 0;
    int32_t mode = -1;
    int calls = 0;
};

// The callbacks are plain functions without captured state, so they report through this global.
// Tests that read it assign a fresh log first, which keeps counts from an earlier test out.
CallbackLog g_log;

void RecordFly(uint64_t context, int a, int b)
{
    g_log.context = context;
    g_log.a = a;
    g_log.b = b;
    ++g_log.calls;
}

void RecordEvent(uint64_t context)
{
    g_log.context = context;
    ++g_log.calls;
}

unsigned char RecordRender(uint64_t context, EKCamera*, EKViewport*, unsigned char)
{
    g_log.context = context;
    ++g_log.calls;
    return 1;
}

double RecordAltitude(uint64_t context, double x, double y, double z, AltitudeMode mode)
{
    g_log.context = context;
    g_log.x = x;
    g_log.y = y;
    g_log.z = z;
    g_log.mode = mode;
    ++g_log.calls;
    // A value distinct from the 0.0 that the camera returns without a callback, so the test can
    // tell that this result was passed back.
    return 42.5;
}

} // namespace

TEST(CameraPose, AxesFollowTheOrientation)
{
    EKCamera camera;
    ExpectVecNear(camera.GetDirection(), EKVec3d(0, 0, -1));
    ExpectVecNear(camera.GetCameraUp(), EKVec3d(0, 1, 0));
    const EKQua4d q = AngleAxis(0.7, EKVec3d(1, 2, 3));
    camera.SetOrientation(q);
    ExpectVecNear(camera.GetDirection(), q * EKVec3d(0, 0, -1));
    ExpectVecNear(camera.GetCameraUp(), q * EKVec3d(0, 1, 0));
    ExpectVecNear(camera.GetCameraRight(), q * EKVec3d(1, 0, 0));
}

TEST(CameraPose, ViewMatrixIsBuiltOnFirstUseAndRebuiltAfterAMove)
{
    EKCamera camera;
    // This check must precede GetViewMatrix, because fetching the matrix is what clears the flag.
    EXPECT_TRUE(camera.IsViewOutOfDate());
    EXPECT_EQ(camera.GetViewMatrix(), EKMath::MakeViewMatrix(EKVec3d::ZERO, EKQua4d::IDENTITY));
    EXPECT_FALSE(camera.IsViewOutOfDate());

    camera.Move(EKVec3d(1, 2, 3));
    EXPECT_EQ(camera.GetPosition(), EKVec3d(1, 2, 3));
    EXPECT_TRUE(camera.IsViewOutOfDate());
    const EKMatrix4d& view = camera.GetViewMatrix();
    EXPECT_FALSE(camera.IsViewOutOfDate());
    // The camera's own position must land on the view origin. A point 5 units ahead, at z = 3 − 5
    // = −2, must land at (0, 0, −5).
    ExpectVecNear(EKVec3d(1, 2, 3).MultiplyMatrix(view), EKVec3d::ZERO);
    ExpectVecNear(EKVec3d(1, 2, -2).MultiplyMatrix(view), EKVec3d(0, 0, -5));
}

TEST(CameraPose, MoveRelativeGoesAlongTheViewDirection)
{
    EKCamera camera;
    camera.SetPosition(5, 0, 0);
    // A quarter turn about +Y carries the view direction from −Z to −X, so a relative step of −1
    // along z moves the camera from x = 5 to x = 4.
    camera.SetOrientation(AngleAxis(kPi / 2, EKVec3d::UNIT_Y));
    const EKVec3d direction = camera.GetDirection();
    camera.MoveRelative(EKVec3d(0, 0, -1));
    ExpectVecNear(camera.GetPosition(), EKVec3d(5, 0, 0) + direction);
    ExpectVecNear(direction, EKVec3d(-1, 0, 0));
}

TEST(CameraPose, YawTurnsAboutTheOwnUpAxisUnlessAnAxisIsFixed)
{
    ProbeCamera camera;
    // Pitching first tilts the camera's up axis away from world Y. Without it both axes would
    // coincide and the two yaw modes would give the same result.
    camera.Pitch(0.5);
    const EKVec3d up = camera.GetCameraUp();
    const EKVec3d direction = camera.GetDirection();
    camera.Yaw(0.3);
    ExpectVecNear(camera.GetCameraUp(), up);
    ExpectVecNear(camera.GetDirection(), AngleAxis(0.3, up) * direction);

    ProbeCamera fixed;
    fixed.Pitch(0.5);
    fixed.FixYaw(EKVec3d::UNIT_Y);
    const EKVec3d fixedUp = fixed.GetCameraUp();
    fixed.Yaw(0.3);
    // With the axis fixed to Y, the tilted up vector itself swings around Y, whereas in the first
    // half it stayed put.
    ExpectVecNear(fixed.GetCameraUp(), AngleAxis(0.3, EKVec3d::UNIT_Y) * fixedUp);
}

TEST(CameraPose, PitchAndRollTurnAboutTheOwnRightAndBackwardAxes)
{
    EKCamera camera;
    camera.Pitch(kPi / 2);
    ExpectVecNear(camera.GetDirection(), EKVec3d(0, 1, 0));
    // After the pitch the backward axis is −Y. The direction lies along the roll axis and does not
    // change, while the right vector goes from +X to +Z.
    camera.Roll(kPi / 2);
    ExpectVecNear(camera.GetDirection(), EKVec3d(0, 1, 0));
    ExpectVecNear(camera.GetCameraRight(), EKVec3d(0, 0, 1));
}

TEST(CameraPose, LookAtPointsTheDirectionAtTheTarget)
{
    struct Case
    {
        const char* name;
        EKQua4d start;
        EKVec3d target;
        // Set only where the turn must leave the up vector unchanged; the other rows check the
        // direction alone.
        bool keepsUp;
    };
    const Case table[] = {
        {"ahead and aside", EKQua4d::IDENTITY, {4, -2, 3}, false},
        {"from a turned pose", AngleAxis(1.1, EKVec3d(0.3, 1, -0.2)), {-7, 5, 1}, false},
        // Half a turn about the up axis, which keeps the up axis.
        {"straight behind", EKQua4d::IDENTITY, {1, 2, 10}, true},
        {"straight up", EKQua4d::IDENTITY, {1, 30, 3}, false},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        EKCamera camera;
        camera.SetPosition(1, 2, 3);
        camera.SetOrientation(c.start);
        const EKVec3d up = camera.GetCameraUp();
        camera.LookAt(c.target);
        // For the first row the offset is (4, −2, 3) − (1, 2, 3) = (3, −4, 0), with length 5, so
        // the expected direction is (0.6, −0.8, 0).
        ExpectVecNear(camera.GetDirection(), (c.target - EKVec3d(1, 2, 3)).NormalisedCopy());
        EXPECT_TRUE(camera.IsViewOutOfDate());
        if (c.keepsUp) {
            ExpectVecNear(camera.GetCameraUp(), up);
        }
    }
}

TEST(CameraPose, ZeroDirectionIsIgnored)
{
    EKCamera camera;
    const EKQua4d q = AngleAxis(0.4, EKVec3d::UNIT_X);
    camera.SetOrientation(q);
    // Builds the matrix so that the flag is clear before the call under test. A new camera starts
    // out of date, so otherwise the last check could not show that nothing was touched.
    camera.GetViewMatrix();
    camera.SetDirection(0, 0, 0);
    EXPECT_EQ(camera.GetOrientation(), q);
    EXPECT_FALSE(camera.IsViewOutOfDate());
}

TEST(CameraUnderground, AdjustHeightGrowsInStepsWithDepth)
{
    const struct
    {
        double depth;
        // Nothing is added down to depth 20. Beyond that the height is a share of the depth that
        // grows in steps: 0.06 / 30 = 0.002, 0.175 / 70 = 0.0025, 1.25 / 250 = 0.005 and 6 / 600 =
        // 0.01.
        double height;
    } table[] = {{0, 0}, {-5, 0}, {-10, 0}, {-15, 0}, {-20, 0}, {-30, 0.06}, {-60, 0.12},
                 {-70, 0.175}, {-150, 0.5}, {-250, 1.25}, {-500, 2.5}, {-600, 6}};
    ProbeCamera camera;
    for (const auto& row : table) {
        camera.SetUndergroundDepth(row.depth);
        EXPECT_NEAR(camera.GetUndergroundAljustHeight(), row.height, 1e-12) << "depth " << row.depth;
    }
}

TEST(CameraCallbacks, EventCallbacksShareOneContext)
{
    g_log = CallbackLog();
    EKCamera camera;
    // Sending with no callback set must do nothing, and the call count stays at 0.
    camera.SendFlyOver(1, 2);
    camera.SendPauseFly(1, 2);
    EXPECT_EQ(g_log.calls, 0);

    camera.SetFlyOverFunc(&RecordFly, 11);
    // Registering this second callback also overwrites the shared context, so the fly-over
    // function registered with 11 is now called with 22.
    camera.SetCameraBeginMoveFunc(&RecordEvent, 22);
    camera.SendFlyOver(3, 4);
    EXPECT_EQ(g_log.calls, 1);
    EXPECT_EQ(g_log.context, 22u);
    EXPECT_EQ(g_log.a, 3);
    EXPECT_EQ(g_log.b, 4);

    camera.SetPauseFlyFunc(&RecordFly, 33);
    camera.SendPauseFly(5, 6);
    EXPECT_EQ(g_log.context, 33u);
    EXPECT_EQ(g_log.a, 5);
    // The fly-over callback was not registered again, yet it now receives 33, the context given
    // last.
    camera.SendFlyOver(7, 8);
    EXPECT_EQ(g_log.context, 33u);
}

TEST(CameraCallbacks, IntersectFuncReplacesTheRenderContext)
{
    g_log = CallbackLog();
    ProbeCamera camera;
    // Without an altitude function the camera answers 0.
    EXPECT_EQ(camera.IntersectAltitude(1, 2, 3, ALTITUDE_ABSOLUTE), 0.0);

    camera.SetRenderFunc(&RecordRender, 5);
    EXPECT_EQ(camera.CallRenderFunc(), 1);
    EXPECT_EQ(g_log.context, 5u);

    // Only the context changes for the render callback: the function set before stays in place and
    // is called again, now with 9 instead of 5.
    camera.SetIntersectFunc(&RecordAltitude, nullptr, nullptr, nullptr, nullptr, nullptr, 9);
    camera.CallRenderFunc();
    EXPECT_EQ(g_log.context, 9u);

    // Any 32-bit mode passes through.
    EXPECT_EQ(camera.IntersectAltitude(1.5, -2.5, 3.5, AltitudeMode(7)), 42.5);
    EXPECT_EQ(g_log.context, 9u);
    EXPECT_EQ(g_log.x, 1.5);
    EXPECT_EQ(g_log.y, -2.5);
    EXPECT_EQ(g_log.z, 3.5);
    EXPECT_EQ(g_log.mode, 7);
}

TEST(CameraRenderBudget, TimesOutAfterOneSecondAtRateOne)
{
    ScopedTestClock clock;
    // A start other than zero shows that the budget is measured from BeginRender and not from the
    // clock's absolute value.
    clock.SetNanoseconds(5000000000ull);
    EKCamera camera;
    camera.BeginRender();
    const struct
    {
        uint64_t elapsedNs;
        // The last two rows fix the boundary: 1000.999999 ms is still within the budget and 1001
        // ms is not, so a part of a millisecond past one second does not count.
        bool timeout;
    } table[] = {{0, false}, {999000000ull, false}, {1000999999ull, false}, {1001000000ull, true}};
    for (const auto& row : table) {
        clock.SetNanoseconds(5000000000ull + row.elapsedNs);
        EXPECT_EQ(camera.IsRenderTimeout(), row.timeout ? 1 : 0) << row.elapsedNs << " ns";
    }
}

TEST(CameraRenderBudget, LimitFormComparesWithTheRenderRate)
{
    ScopedTestClock clock;
    EKCamera camera;
    camera.BeginRender();
    clock.SetNanoseconds(1000000);
    EXPECT_EQ(camera.IsRenderTimeout(500.0f), 0);
    // At a limit of 500 a reading of 1 ms still passes, while 2 ms, exactly 1/500 of a second,
    // already counts as a timeout.
    clock.SetNanoseconds(2000000);
    EXPECT_EQ(camera.IsRenderTimeout(500.0f), 1);
}

namespace {

// A camera at the origin looking down −Z through an 800 × 600 viewport.
class AttachedCamera : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_camera = new EKCamera;
        // The aspect ratio matches the viewport rectangle, so a pixel covers the same length in x
        // and y. The vertical field of view is 0.8 radians, with near at 1 and far at 1000.
        m_camera->SetProjectionMatrix(EKFrustum::ComputeProMatrix(800.0 / 600.0, 0.8, 1.0, 1000.0));
        m_viewport.SetCamera(m_camera);
    }

    EKViewport m_viewport{0, 0, 800, 600, EKViewport::DIMENSION_ABSOLUTE};
    EKCamera* m_camera = nullptr;
};

} // namespace

TEST_F(AttachedCamera, ProjectsThroughTheViewportAndBack)
{
    const EKVec3d p(3, -2, -40);
    const EKVec3d s = m_camera->Project(p, 0);
    // The point lies right of and below the axis. With flag 0, y grows upward from the bottom
    // edge: the scale is 300 / tan(0.4) ≈ 709.6, which gives about x = 453.2 and y = 264.5.
    EXPECT_GT(s.x, 400.0);
    EXPECT_LT(s.y, 300.0);
    ExpectVecNear(m_camera->UnProject(s, 0), p, 1e-7);
    // Only the first form passes its flag on.
    const EKVec3d top = m_camera->Project(p, 1);
    // Flag 1 measures y from the top edge instead, so the same point comes out at about 335.5.
    EXPECT_NEAR(top.y, 600.0 - s.y, 1e-9);
    const EKVec3d fromView = m_camera->Project(p, m_camera->GetViewMatrix(), 1);
    EXPECT_NEAR(fromView.y, s.y, 1e-9);
}

TEST_F(AttachedCamera, PickRayThroughTheCentreRunsAlongTheViewAxis)
{
    EKVec3d nearPoint;
    EKVec3d farPoint;
    m_camera->GetRay(EKPoint2i(400, 300), nearPoint, farPoint);
    // The centre pixel has no sideways offset, so the ray ends lie on the axis at the near and far
    // distances. The far point gets a wider tolerance because its depth is a thousand times
    // larger.
    ExpectVecNear(nearPoint, EKVec3d(0, 0, -1), 1e-9);
    ExpectVecNear(farPoint, EKVec3d(0, 0, -1000), 1e-6);
    // The distance is the straight line to the eye and not the depth: √(9 + 16 + 144) = 13.
    EXPECT_NEAR(m_camera->GetDistFromEye(EKVec3d(3, 4, -12)), 13.0, 1e-12);
}

TEST_F(AttachedCamera, PixelLengthsOnAPlaneFacingTheCamera)
{
    const EKVec3d p(0.3, -0.2, -50);
    // One pixel at depth 50: the visible height 2 × 50 × tan(0.4) over 600 pixels.
    const double onePixel = 2.0 * 50.0 * std::tan(0.4) / 600.0;
    // The length is about 0.0705. The point is off the axis, but only its depth matters on a plane
    // facing the camera.
    EXPECT_NEAR(m_camera->GetRealLenOfOnePixel(p), onePixel, onePixel * 1e-9);
    EXPECT_NEAR(m_camera->GetRealLenOfOnePixel(p, m_camera->GetViewMatrix()), onePixel, onePixel * 1e-9);

    const EKVec3d d(2, 1, 0);
    const double perPixel = m_camera->GetRealLenOfOnePixel(p, d);
    const double threeSteps = m_camera->GetRealLenOfPixels(p, d, 3);
    // The step count multiplies the whole vector d, so its length √5 enters the result: 3 × 2.236
    // × 0.0705 ≈ 0.473. The one-pixel form does not depend on the length of d.
    EXPECT_NEAR(threeSteps, 3.0 * d.Length() * perPixel, threeSteps * 1e-9);
    EXPECT_NEAR(perPixel, onePixel, onePixel * 1e-9);
    // A zero vector gives no direction to measure along, and the result is exactly 0.
    EXPECT_EQ(m_camera->GetRealLenOfOnePixel(p, EKVec3d::ZERO), 0.0);
}

TEST_F(AttachedCamera, PixelSizeVectorUsesTheViewportRectangle)
{
    // The update comes first so that the getter returns a vector for the current matrices and
    // viewport.
    m_camera->UpdatePixelSizeVector();
    const EKVec4d expected =
        EKMath::ComputePixelSizeVector(EKVec4d(0, 0, 800, 600), m_camera->GetProjectionMatrix(),
                                       m_camera->GetViewMatrix());
    EXPECT_EQ(m_camera->GetPixelSizeVector(), expected);
    // Keeps the comparison above from passing merely because both sides are default vectors.
    EXPECT_NE(expected, EKVec4d());
}
