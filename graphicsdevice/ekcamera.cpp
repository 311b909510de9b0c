/*
 * Holds a position and an orientation quaternion and makes the view matrix from them. The methods
 * that move or turn the camera change one of the two and then call InvalidateView. Project and
 * UnProject combine the view matrix with the projection, the world matrix and the attached
 * viewport's rectangle, and the pick rays and pixel lengths are built on that pair. Callbacks are
 * stored as plain function pointers with a context value shared by their group. Methods with empty
 * bodies or fixed results are defaults for derived cameras to override.
 */
#include "ekcamera.h"

#include <cmath>

#include "ekdeviceclock.h"
#include "ekmath.h"
#include "ekviewport.h"

namespace EKC {

namespace {

constexpr double kPi = 3.14159265358979323846;

} // namespace

EKCamera::EKCamera() = default;

EKCamera::~EKCamera() = default;

void EKCamera::UpdateViewImpl()
{
    SetViewMatrix(EKMath::MakeViewMatrix(m_vPosition, m_qOrientation));
}

void EKCamera::StopCamera()
{
}

void EKCamera::FullExtent()
{
}

void EKCamera::OnKeyDown(uint32_t, uint32_t, uint32_t)
{
}

void EKCamera::PauseFly()
{
}

void EKCamera::ContinueFly()
{
}

void EKCamera::StopFly()
{
}

void EKCamera::OnMouseMove(EKWindowOperateParam*, EKPoint2i&)
{
}

void EKCamera::PauseCamera()
{
}

unsigned char EKCamera::RenderScene(EKViewport*, unsigned char)
{
    return 0;
}

void EKCamera::UpdatePixelSizeVector()
{
    // The result is a snapshot: the moving and turning methods here do not call this, so it has to
    // be called again after the view, projection or viewport changes.
    m_vPixelSizeVector = EKMath::ComputePixelSizeVector(ViewportRect(), m_matProjection, GetViewMatrix());
}

void EKCamera::SetCameraLookAt(const EKCameraLookAt&)
{
}

void EKCamera::Stop()
{
}

void EKCamera::StopInteria(int)
{
}

void EKCamera::StopMomentum(int)
{
}

void EKCamera::UpdateProMatrix()
{
}

double EKCamera::GetAltitude()
{
    return 0.0;
}

unsigned char EKCamera::IsUnderGroundLocked()
{
    return m_bUnderGroundLocked;
}

void EKCamera::SetUnderGroundLocked(unsigned char locked)
{
    m_bUnderGroundLocked = locked;
}

unsigned char EKCamera::IsUnderGround()
{
    return 0;
}

double EKCamera::GetAltitudeAboveGroud()
{
    return 0.0;
}

void EKCamera::OnMouseWheel(EKWindowOperateParam*, int16_t, EKPoint2i)
{
}

void EKCamera::UpdateCameraPos()
{
}

void EKCamera::OnLButtonDblClk(EKWindowOperateParam*, EKPoint2i)
{
}

void EKCamera::OnLButtonDown(EKWindowOperateParam*, EKPoint2i)
{
}

void EKCamera::OnLButtonUp(EKWindowOperateParam*, EKPoint2i)
{
}

void EKCamera::OnMButtonDown(EKWindowOperateParam*, EKPoint2i)
{
}

void EKCamera::OnMButtonUp(EKWindowOperateParam*, EKPoint2i)
{
}

void EKCamera::OnRButtonDblClk(EKWindowOperateParam*, EKPoint2i)
{
}

void EKCamera::OnRButtonDown(EKWindowOperateParam*, EKPoint2i)
{
}

void EKCamera::OnRButtonUp(EKWindowOperateParam*, EKPoint2i)
{
}

void EKCamera::UpdateCenterPos()
{
}

void EKCamera::SetCameraOperateType(CameraOperateType type)
{
    m_eOperateType = type;
}

CameraOperateType EKCamera::GetCameraOperateType()
{
    return m_eOperateType;
}

// The depth is negative below ground. The deepest range is tested first, and each later test
// relies on the earlier ones having returned. A depth of -50 gives 0.1, -80 gives 0.2, -150 gives
// 0.5, -300 gives 1.5 and -600 gives 6; from -20 upwards the result is 0. The divisor changes at
// each limit, so the height jumps there instead of growing smoothly.
double EKCamera::GetUndergroundAljustHeight()
{
    const double d = m_dUndergroundDepth;
    if (d > -10.0) {
        return 0.0;
    }
    if (d < -500.0) {
        return d / -100.0;
    }
    if (d < -200.0) {
        return d / -200.0;
    }
    if (d < -100.0) {
        return d / -300.0;
    }
    if (d < -60.0) {
        return d / -400.0;
    }
    if (d < -20.0) {
        return d / -500.0;
    }
    return 0.0;
}

void EKCamera::SetTerrainCollisionTest(unsigned char test)
{
    m_bTerrainCollisionTest = test;
}

unsigned char EKCamera::IsTerrainCollisionTest()
{
    return m_bTerrainCollisionTest;
}

void EKCamera::UpdateMatrixAndFrustum()
{
}

EKPoint3d EKCamera::ScreenToScene(const EKPoint2i&)
{
    return EKPoint3d(0.0, 0.0, 0.0);
}

EKPoint2i EKCamera::SceneToScreen(const EKPoint3d&)
{
    return EKPoint2i(0, 0);
}

double EKCamera::GetCenterTilt()
{
    return m_dCenterTilt;
}

double EKCamera::GetEyeTilt()
{
    return m_dEyeTilt;
}

void EKCamera::UpdateViewMatrix()
{
}

void EKCamera::UseTempProMatrix(const EKMatrix4d&)
{
}

void EKCamera::SetPosition(const EKVec3d& position)
{
    m_vPosition = position;
    // Whatever changes the position or orientation must call this afterwards, or a view matrix
    // built earlier could stay in use.
    InvalidateView();
}

void EKCamera::SetOrientation(const EKQua4d& orientation)
{
    m_qOrientation = orientation;
    InvalidateView();
}

void EKCamera::SetDirection(const EKVec3d& direction)
{
    // A zero vector has no direction to normalise, so the orientation stays as it is.
    if (direction == EKVec3d::ZERO) {
        return;
    }
    // The camera looks along its -Z axis, so the +Z axis has to end up opposite to the wanted
    // direction.
    const EKVec3d target = (-direction).NormalisedCopy();
    UpdateView();
    const EKVec3d backward = m_qOrientation * EKVec3d::UNIT_Z;
    EKQua4d turn;
    // The sum of two unit vectors vanishes when they are opposite. The cross product and s then
    // approach zero too, and the division below would be unusable. The limit corresponds to about
    // 0.4 degrees from exactly opposite. The up axis is perpendicular to backward, so half a turn
    // about it reverses the view.
    if ((backward + target).SquaredLength() < 0.00005) {
        turn.FromAngleAxis(kPi, GetCameraUp());
    } else {
        // Shortest arc: half the angle through the normalised sum of the two unit vectors.
        const EKVec3d axis = backward.CrossProduct(target);
        // s is twice the cosine of half the angle. At a right angle the dot product is 0 and s is
        // 1.414, giving w = 0.707, the cosine of 45 degrees. For equal vectors s is 2 and the turn
        // is the identity.
        const double s = std::sqrt((1.0 + backward.DotProduct(target)) * 2.0);
        turn = EKQua4d(s * 0.5, axis.x / s, axis.y / s, axis.z / s);
        turn.Normalize();
    }
    // Multiplying on the left applies the turn in world axes, after the present orientation. The
    // fixed yaw axis is not consulted, so the up axis can end up tilted.
    m_qOrientation = turn * m_qOrientation;
    InvalidateView();
}

void EKCamera::Move(const EKVec3d& offset)
{
    m_vPosition += offset;
    InvalidateView();
}

void EKCamera::MoveRelative(const EKVec3d& offset)
{
    // The orientation carries the offset into world axes; an offset of (0, 0, -5) moves five units
    // forward.
    m_vPosition += m_qOrientation * offset;
    InvalidateView();
}

void EKCamera::Rotate(const EKQua4d& rotation)
{
    // Works on a normalised copy, so the length of the caller's quaternion does not scale the
    // orientation. As the rotation is applied on the left, its axis counts in world space, which
    // is why Pitch, Roll and Yaw pass axes already turned by the orientation.
    EKQua4d q = rotation;
    q.Normalize();
    m_qOrientation = q * m_qOrientation;
    InvalidateView();
}

// The angle is in radians, like the half turn of kPi in SetDirection.
void EKCamera::Rotate(const EKVec3d& axis, double angle)
{
    EKQua4d q;
    q.FromAngleAxis(angle, axis);
    Rotate(q);
}

void EKCamera::Pitch(double angle)
{
    Rotate(GetCameraRight(), angle);
}

void EKCamera::Roll(double angle)
{
    // This is the backward axis, so a positive angle turns the camera's right side towards its up
    // side.
    Rotate(m_qOrientation * EKVec3d::UNIT_Z, angle);
}

void EKCamera::Yaw(double angle)
{
    Rotate(m_bYawFixed ? m_vYawFixedAxis : GetCameraUp(), angle);
}

double EKCamera::GetDistFromEye(const EKVec3d& point, const EKMatrix4d* view)
{
    // The view matrix puts the eye at the origin; a given matrix that scales would scale the
    // distance as well.
    return point.MultiplyMatrix(view ? *view : GetViewMatrix()).Length();
}

EKVec3d EKCamera::Project(const EKVec3d& point, unsigned char fromTop)
{
    return point.Project(ViewportRect(), m_matProjection, GetViewMatrix(), m_matWorld, fromTop);
}

EKVec3d EKCamera::Project(const EKVec3d& point, const EKMatrix4d& view, unsigned char)
{
    return point.Project(ViewportRect(), m_matProjection, view, m_matWorld, 0);
}

EKVec3d EKCamera::UnProject(const EKVec3d& point, unsigned char)
{
    return point.UnProject(ViewportRect(), m_matProjection, GetViewMatrix(), m_matWorld, 0);
}

EKVec3d EKCamera::UnProject(const EKVec3d& point, const EKMatrix4d& view, unsigned char)
{
    return point.UnProject(ViewportRect(), m_matProjection, view, m_matWorld, 0);
}

// The results are two points, not an origin and a direction; the direction is farPoint minus
// nearPoint.
void EKCamera::GetRay(const EKPoint2i& point, EKVec3d& nearPoint, EKVec3d& farPoint)
{
    nearPoint = UnProject(EKVec3d(point.x, point.y, 0.0), 0);
    farPoint = UnProject(EKVec3d(point.x, point.y, 1.0), 0);
}

void EKCamera::GetRay(const EKPoint2i& point, const EKMatrix4d& view, EKVec3d& nearPoint, EKVec3d& farPoint)
{
    nearPoint = UnProject(EKVec3d(point.x, point.y, 0.0), view, 0);
    farPoint = UnProject(EKVec3d(point.x, point.y, 1.0), view, 0);
}

namespace {

// One pixel sideways from s, inward at the viewport's right edge.
void StepOnePixel(EKVec3d& s, const EKVec4d& viewport)
{
    // viewport.x + viewport.z is the right edge. In a viewport 800 wide starting at 0, x = 799.5
    // steps to 800.5, while x = 800 steps back to 799.
    if (s.x < viewport.x + viewport.z) {
        s.x += 1.0;
    } else {
        s.x -= 1.0;
    }
}

} // namespace

double EKCamera::GetRealLenOfOnePixel(const EKVec3d& point)
{
    // Only x changes between projecting and unprojecting, so the length is measured at the point's
    // own depth. Both calls use the same bottom-up origin, which they need to be inverses.
    EKVec3d s = Project(point, 0);
    StepOnePixel(s, ViewportRect());
    return (UnProject(s, 0) - point).Length();
}

double EKCamera::GetRealLenOfOnePixel(const EKVec3d& point, const EKMatrix4d& view)
{
    EKVec3d s = Project(point, view, 0);
    StepOnePixel(s, ViewportRect());
    return (UnProject(s, view, 0) - point).Length();
}

double EKCamera::GetRealLenOfOnePixel(const EKVec3d& point, const EKVec3d& screenOffset)
{
    const double pixels = screenOffset.Length();
    if (pixels == 0.0) {
        return 0.0;
    }
    // Takes the whole offset as one step and divides by its length in pixels; an offset of (3, 4,
    // 0) is measured once and divided by 5.
    return GetRealLenOfPixels(point, screenOffset, 1) / pixels;
}

double EKCamera::GetRealLenOfPixels(const EKVec3d& point, const EKVec3d& screenDirection, int count)
{
    const EKVec3d s = Project(point, 0);
    EKVec3d s2 = s + screenDirection * double(count);
    // Puts the point's depth back, so a z component in the direction has no effect and the step
    // stays level with the screen.
    s2.z = s.z;
    return (UnProject(s2, 0) - point).Length();
}

void EKCamera::BeginRender()
{
    m_nRenderStart = EKDeviceClock::GetNanosecond();
}

namespace {

// Whole milliseconds since start on the nanosecond clock.
uint64_t ElapsedMilliseconds(uint64_t start)
{
    // The division drops fractions, so 40.9 ms counts as 40. While the start is still 0, before
    // BeginRender, the result is the entire clock reading.
    return (EKDeviceClock::GetNanosecond() - start) / 1000000u;
}

} // namespace

unsigned char EKCamera::IsRenderTimeout()
{
    // With a rate of 25 the budget is 40 ms and the first elapsed value to exceed it is 41. The
    // default rate of 1 allows a full second.
    return float(ElapsedMilliseconds(m_nRenderStart)) > 1000.0f / m_fRenderRate ? 1 : 0;
}

unsigned char EKCamera::IsRenderTimeout(float)
{
    return float(ElapsedMilliseconds(m_nRenderStart)) > m_fRenderRate ? 1 : 0;
}

double EKCamera::IntersectAltitude(double x, double y, double z, AltitudeMode mode)
{
    return m_pIntersectFunc1 ? m_pIntersectFunc1(m_nRenderContext, x, y, z, mode) : 0.0;
}

void EKCamera::SendFlyOver(int a, int b)
{
    if (m_pFlyOverFunc) {
        m_pFlyOverFunc(m_nEventContext, a, b);
    }
}

void EKCamera::SendPauseFly(int a, int b)
{
    if (m_pPauseFlyFunc) {
        m_pPauseFlyFunc(m_nEventContext, a, b);
    }
}

// The six event and fly setters write the same context, so the latest call decides it for all of
// them. After SetFlyOverFunc(f, 1) and SetPauseFlyFunc(g, 2), SendFlyOver calls f with 2. Passing
// a null function clears that callback but still replaces the context.
void EKCamera::SetCameraBeginMoveFunc(EventFunc func, uint64_t context)
{
    m_pBeginMoveFunc = func;
    m_nEventContext = context;
}

void EKCamera::SetCameraBeginStopFunc(EventFunc func, uint64_t context)
{
    m_pBeginStopFunc = func;
    m_nEventContext = context;
}

void EKCamera::SetBeforeSceneRenderFunc(EventFunc func, uint64_t context)
{
    m_pBeforeSceneRenderFunc = func;
    m_nEventContext = context;
}

void EKCamera::SetFlyOverFunc(FlyFunc func, uint64_t context)
{
    m_pFlyOverFunc = func;
    m_nEventContext = context;
}

void EKCamera::SetStopFlyFunc(FlyFunc func, uint64_t context)
{
    m_pStopFlyFunc = func;
    m_nEventContext = context;
}

void EKCamera::SetPauseFlyFunc(FlyFunc func, uint64_t context)
{
    m_pPauseFlyFunc = func;
    m_nEventContext = context;
}

void EKCamera::SetRenderFunc(RenderFunc func, uint64_t context)
{
    m_pRenderFunc = func;
    m_nRenderContext = context;
}

// Replaces all six callbacks at once, so a null argument clears the one set before. The context is
// the one SetRenderFunc also writes; give both calls the same value if both callbacks depend on
// it.
void EKCamera::SetIntersectFunc(IntersectAltitudeFunc func1, IntersectFunc2d func2, IntersectFunc2d func3,
                                IntersectSegmentFunc func4, IntersectPointFunc func5, IntersectRayFunc func6,
                                uint64_t context)
{
    m_pIntersectFunc1 = func1;
    m_pIntersectFunc2 = func2;
    m_pIntersectFunc3 = func3;
    m_pIntersectFunc4 = func4;
    m_pIntersectFunc5 = func5;
    m_pIntersectFunc6 = func6;
    m_nRenderContext = context;
}

void EKCamera::NotifyViewport(EKViewport* viewport)
{
    // Stored before the hook runs, so an override of UpdateProMatrix already sees the new
    // viewport, or null after detaching.
    m_pViewport = viewport;
    UpdateProMatrix();
}

EKVec4d EKCamera::ViewportRect() const
{
    return m_pViewport ? m_pViewport->GetVecViewport() : EKVec4d();
}

} // namespace EKC
