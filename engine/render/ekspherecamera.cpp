/*
 * Steers a globe camera through one pose: a target point with the heading, tilt and distance from
 * which the eye looks at it. Mouse, keys, jumps and flights each work out a new pose and pass it
 * to ApplyPose, which limits it and derives the eye, the view and projection matrices and the
 * frustum. A flight only stores its start and its kind; UpdateFlight must then be called
 * repeatedly to move it on by the device clock. One flight runs at a time, and the functions set
 * by the owner hear of moves beginning and flights stopping.
 */
#include "ekspherecamera.h"

#include <algorithm>
#include <cmath>

#include "ekdeviceclock.h"
#include "ekfeature.h"
#include "ekflightpath.h"
#include "ekgeometry.h"
#include "ekgeopolyline3d.h"
#include "ekggrid.h"
#include "ekmath.h"
#include "ekviewport.h"
#include "ekwindowoperateparam.h"

namespace EKC {

namespace {

const double kPi = 3.14159265358979323846;
const double kDeg = kPi / 180.0;
// Short of 90 so that the cosine KeepAboveGround divides by stays positive (about 0.087 at 85).
const double kMaxTilt = 85.0;
const double kMinClearance = 10.0;
const double kFovDegrees = 45.0;
const double kTurnDegreesPerPixel = 0.3;
// Time of one full turn around a centre.
const double kOrbitMs = 10000.0;

double WrapLongitude(double lon)
{
    // fmod keeps the sign of its argument, hence the correction below. 190 becomes -170 and -190
    // becomes 170; the range is -180 up to but not including 180.
    lon = std::fmod(lon + 180.0, 360.0);
    if (lon < 0.0)
        lon += 360.0;
    return lon - 180.0;
}

double WrapHeading(double heading)
{
    heading = std::fmod(heading, 360.0);
    return heading < 0.0 ? heading + 360.0 : heading;
}

// Up, east and north at a position.
void LocalAxes(double lon, double lat, EKVec3d& up, EKVec3d& east, EKVec3d& north)
{
    up = EKMath::SphericalToCartesianD(lon, lat, 1.0);
    // Taken from the longitude alone, so it is still defined at the poles, where a cross product
    // with the globe's axis would vanish.
    east = EKVec3d(std::cos(lon * kDeg), 0.0, -std::sin(lon * kDeg));
    north = up.CrossProduct(east);
}

// The horizontal direction of a heading at a position.
EKVec3d HeadingVector(double lon, double lat, double heading)
{
    EKVec3d up, east, north;
    LocalAxes(lon, lat, up, east, north);
    // Headings run clockwise from north: 0 is north, 90 is east.
    return north * std::cos(heading * kDeg) + east * std::sin(heading * kDeg);
}

// Heading and tilt of a view (forward and up vectors) seen from a position on the globe.
void HeadingTiltAt(const EKVec3d& position, const EKVec3d& forward, const EKVec3d& viewUp, double& heading,
                   double& tilt)
{
    const EKVec3d geo = EKMath::CartesianToSphericalD(position);
    EKVec3d up, east, north;
    LocalAxes(geo.x, geo.y, up, east, north);
    // 0 looks straight down and 90 along the horizon. The clamp matters because rounding can push
    // the product just past 1, where acos gives NaN.
    tilt = std::acos(std::clamp(-forward.DotProduct(up), -1.0, 1.0)) / kDeg;
    // Forward plus up always leans along the heading, even when looking straight down.
    const EKVec3d lean = forward + viewUp;
    // The horizontal part of the sum is (sin tilt + cos tilt) along the heading, about 1.37 at 30
    // degrees and still 1 at 0, where forward alone has no horizontal part.
    heading = WrapHeading(std::atan2(lean.DotProduct(east), lean.DotProduct(north)) / kDeg);
}

// The nearer point where a ray meets a sphere about the origin.
bool RaySphere(const EKVec3d& origin, const EKVec3d& direction, double radius, EKVec3d& hit)
{
    const EKVec3d u = direction.NormalisedCopy();
    // Solves |origin + u·s| = radius for the distance s. From 3 radii away, looking at the centre
    // of a unit sphere, b = -3, c = 8 and disc = 1, so s = 3 - 1 = 2.
    const double b = origin.DotProduct(u);
    const double c = origin.SquaredLength() - radius * radius;
    const double disc = b * b - c;
    if (disc < 0.0)
        return false;
    const double root = std::sqrt(disc);
    double s = -b - root;
    // A negative near root means the origin is inside the sphere, so the exit point is taken; if
    // that is negative too, the sphere lies behind.
    if (s < 0.0)
        s = -b + root;
    if (s < 0.0)
        return false;
    hit = origin + u * s;
    return true;
}

} // namespace

EKSphereCamera::EKSphereCamera()
{
    // Must come before ApplyPose, which builds the projection from the field of view.
    SetFov(kFovDegrees * kDeg);
    ApplyPose(m_Pose);
}

EKSphereCamera::~EKSphereCamera() = default;

double EKSphereCamera::NowMs() const
{
    return (double)EKDeviceClock::GetMillisecond();
}

double EKSphereCamera::GroundHeight(double lon, double lat) const
{
    // Without a height grid the ground is the bare sphere.
    return m_pGGrid ? m_pGGrid->GetHeight(lon, lat) : 0.0;
}

// The one place where m_Pose changes. Callers may hand in values out of range, such as a heading
// of 370, and read the limited ones from m_Pose afterwards. The argument may be m_Pose itself, as
// in UpdateProMatrix; this works because each limiting line reads only the field it writes.
void EKSphereCamera::ApplyPose(const Pose& pose)
{
    m_Pose = pose;
    m_Pose.lon = WrapLongitude(pose.lon);
    m_Pose.lat = std::clamp(pose.lat, -90.0, 90.0);
    m_Pose.heading = WrapHeading(pose.heading);
    m_Pose.tilt = std::clamp(pose.tilt, 0.0, kMaxTilt);
    m_Pose.distance = std::max(pose.distance, 0.0);

    EKVec3d up, east, north;
    LocalAxes(m_Pose.lon, m_Pose.lat, up, east, north);
    const EKVec3d along = HeadingVector(m_Pose.lon, m_Pose.lat, m_Pose.heading);
    const double ct = std::cos(m_Pose.tilt * kDeg);
    const double st = std::sin(m_Pose.tilt * kDeg);
    // Points from the target to the eye: straight up at tilt 0, leaning away from the heading as
    // the tilt grows.
    const EKVec3d back = up * ct - along * st;
    const EKVec3d target = EKMath::SphericalToCartesianD(m_Pose.lon, m_Pose.lat, EARTH_RADIUS + m_Pose.alt);
    m_vEye = target + back * m_Pose.distance;
    m_vForward = -back;
    // Perpendicular to back by construction. At tilt 0 it is the heading itself, so the heading
    // points to the top of the screen.
    m_vUp = up * st + along * ct;
    const EKVec3d right = m_vUp.CrossProduct(back);

    // Row-vector view matrix: world point times it gives (right, up, back) coordinates.
    EKMatrix4d view;
    const EKVec3d axes[3] = {right, m_vUp, back};
    for (int j = 0; j < 3; ++j) {
        view[0][j] = axes[j].x;
        view[1][j] = axes[j].y;
        view[2][j] = axes[j].z;
        // The last row moves the eye to the origin of view space.
        view[3][j] = -m_vEye.DotProduct(axes[j]);
        view[j][3] = 0.0;
    }
    view[3][3] = 1.0;
    m_matOwnView = view;
    SetPosition(m_vEye);
    m_vCameraPos = m_vEye;
    m_dCenterTilt = m_Pose.tilt;
    SetViewMatrix(m_matOwnView);

    const EKVec3d eyeGeo = EKMath::CartesianToSphericalD(m_vEye);
    const double eyeAltitude = eyeGeo.z - EARTH_RADIUS;
    const double aboveGround = eyeAltitude - GroundHeight(eyeGeo.x, eyeGeo.y);
    // Grows with height to save depth precision: 5 at 10000 above ground, and 1 at 2000 or lower.
    const double nearDist = std::max(1.0, 0.0005 * aboveGround);
    // Length of the tangent from the eye to the sphere, or zero when the eye is below it. The
    // added radius puts the far plane well behind the horizon.
    const double horizon = std::sqrt(std::max(m_vEye.SquaredLength() - EARTH_RADIUS * EARTH_RADIUS, 0.0));
    const double farDist = horizon + EARTH_RADIUS;
    const EKVec4d rect = ViewportRect();
    // The fallback serves poses applied before the viewport has a size.
    const double aspect = rect.w > 0.0 ? rect.z / rect.w : 4.0 / 3.0;
    setNearDist(nearDist);
    setFarDist(farDist);
    SetAspect(aspect);
    SetProjectionMatrix(ComputeProMatrix(aspect, GetFov(), nearDist, farDist));
    // Tiles and page-LOD nodes cull against these planes: left unset, they pass everything.
    UpdateFrustum();
    // UpdateFlight compares this counter to tell whether its step changed the view.
    ++m_nChangeCount;
}

void EKSphereCamera::UpdateViewImpl()
{
    // Sets the matrix of the last ApplyPose again and works nothing out anew.
    SetViewMatrix(m_matOwnView);
}

void EKSphereCamera::UpdateProMatrix()
{
    // Goes through the whole pose, because the aspect, the near and far distances and the frustum
    // are all derived there.
    ApplyPose(m_Pose);
}

// Lengthens the distance, never shortens it, so that the eye clears the ground at the target. The
// eye stands distance × cos(tilt) above the target, leaving out the globe's curve: with ground
// 100, altitude 0 and tilt 60 the distance must be at least (100 + 10) / 0.5 = 220.
void EKSphereCamera::KeepAboveGround(Pose& pose) const
{
    const double ground = GroundHeight(pose.lon, pose.lat);
    // The pose has not been through ApplyPose yet, so its tilt is limited here in the same way.
    const double ct = std::cos(std::clamp(pose.tilt, 0.0, kMaxTilt) * kDeg);
    const double needed = (ground + kMinClearance - pose.alt) / ct;
    if (pose.distance < needed)
        pose.distance = needed;
}

void EKSphereCamera::GetCameraState(EKCameraState& state) const
{
    state.m_dLongitude = m_Pose.lon;
    state.m_dLatitude = m_Pose.lat;
    state.m_dAltitude = m_Pose.alt;
    state.m_dDistance = m_Pose.distance;
    state.m_dHeading = m_Pose.heading;
    state.m_dTilt = m_Pose.tilt;
    // Marks the altitude as counted from the sphere: PoseFromState adds ground height for modes 0
    // and 1 only.
    state.m_nAltitudeMode = 2;
}

void EKSphereCamera::GetEyeCameraState(EKCameraState& state) const
{
    const EKVec3d geo = EKMath::CartesianToSphericalD(m_vEye);
    double heading = 0.0, tilt = 0.0;
    HeadingTiltAt(m_vEye, m_vForward, m_vUp, heading, tilt);
    state.m_dLongitude = geo.x;
    state.m_dLatitude = geo.y;
    state.m_dAltitude = geo.z - EARTH_RADIUS;
    // A zero distance marks an eye state, which PoseFromState turns back into a target.
    state.m_dDistance = 0.0;
    state.m_dHeading = heading;
    state.m_dTilt = tilt;
    state.m_nAltitudeMode = 2;
}

EKSphereCamera::Pose EKSphereCamera::PoseFromState(const EKCameraState& state) const
{
    // Mode 0 replaces the given altitude with the ground, mode 1 adds the ground to it, and any
    // other mode counts from the sphere.
    double height = state.m_dAltitude;
    if (state.m_nAltitudeMode == 0)
        height = GroundHeight(state.m_dLongitude, state.m_dLatitude);
    else if (state.m_nAltitudeMode == 1)
        height += GroundHeight(state.m_dLongitude, state.m_dLatitude);

    Pose pose;
    // With a distance the state already describes a target and is passed on as it is.
    if (state.m_dDistance > 0.0) {
        pose.lon = state.m_dLongitude;
        pose.lat = state.m_dLatitude;
        pose.alt = height;
        pose.distance = state.m_dDistance;
        pose.heading = state.m_dHeading;
        pose.tilt = state.m_dTilt;
        return pose;
    }
    // An eye state: the target is where the view meets the sphere.
    const double tilt = std::clamp(state.m_dTilt, 0.0, kMaxTilt);
    const EKVec3d eye = EKMath::SphericalToCartesianD(state.m_dLongitude, state.m_dLatitude, EARTH_RADIUS + height);
    EKVec3d up, east, north;
    LocalAxes(state.m_dLongitude, state.m_dLatitude, up, east, north);
    const EKVec3d along = HeadingVector(state.m_dLongitude, state.m_dLatitude, state.m_dHeading);
    const double ct = std::cos(tilt * kDeg), st = std::sin(tilt * kDeg);
    const EKVec3d forward = -up * ct + along * st;
    const EKVec3d viewUp = up * st + along * ct;
    EKVec3d hit;
    // A view over the horizon meets nothing, so a point straight ahead serves as target, as far
    // off as the eye is high and at least 1 away.
    if (!RaySphere(eye, forward, EARTH_RADIUS, hit))
        hit = eye + forward * std::max(height, 1.0);
    const EKVec3d geo = EKMath::CartesianToSphericalD(hit);
    pose.lon = geo.x;
    pose.lat = geo.y;
    pose.alt = geo.z - EARTH_RADIUS;
    pose.distance = (hit - eye).Length();
    // Measured again at the target because up points another way there; over the globe's curve the
    // same line of sight has a larger tilt than at the eye.
    HeadingTiltAt(hit, forward, viewUp, pose.heading, pose.tilt);
    return pose;
}

void EKSphereCamera::JumpTo(const EKCameraState& state, bool)
{
    m_bFlying = false;
    ApplyPose(PoseFromState(state));
}

void EKSphereCamera::FlyTo(const EKCameraState& state, int)
{
    StartFlight(PoseFromState(state));
}

void EKSphereCamera::FlyTo(const EKPoint3d& target, int altitudeMode, double heading, double tilt, double distance,
                           int flyMode)
{
    EKCameraState state;
    state.m_dLongitude = target.x;
    state.m_dLatitude = target.y;
    state.m_dAltitude = target.z;
    state.m_nAltitudeMode = altitudeMode;
    state.m_dHeading = heading;
    state.m_dTilt = tilt;
    state.m_dDistance = distance;
    FlyTo(state, flyMode);
}

void EKSphereCamera::FlyTo(EKFeature* feature, double heading, double tilt, double distance, int flyMode)
{
    EKGeometry* geometry = feature ? feature->GetGeometry() : nullptr;
    if (!geometry)
        return;
    // A camera stored with the geometry wins over the heading, tilt and distance given.
    if (const EKCameraState* stored = geometry->GetCameraState()) {
        FlyTo(*stored, flyMode);
        return;
    }
    FlyTo(geometry->GetPosition(), geometry->GetAltitudeMode() == 2 ? 2 : 1, heading, tilt, distance, flyMode);
}

// Starts from the present pose, so a flight begun during another one continues from the point
// reached, without a jump.
void EKSphereCamera::StartFlight(const Pose& target)
{
    m_FlyFrom = m_Pose;
    m_FlyTo = target;
    const double ground = EKMath::SphereDistance(m_Pose.lon, m_Pose.lat, target.lon, target.lat, EARTH_RADIUS);
    // At a speed of 1000 per second, a way of 3000 takes 3 s. Near targets still take 1 s, so a
    // pure change of heading or distance is seen as a motion, and far ones at most 5 s.
    m_dFlyDuration = std::clamp(ground / m_Setting.GetFlyToPointSpeed() * 1000.0, 1000.0, 5000.0);
    m_dFlyStart = NowMs();
    m_eFlight = FLIGHT_TO;
    m_bFlying = true;
    m_bPaused = false;
    BeginMove();
}

bool EKSphereCamera::UpdateFlight()
{
    if (!m_bFlying || m_bPaused)
        return false;
    const uint64_t before = m_nChangeCount;
    switch (m_eFlight) {
    case FLIGHT_TO: UpdateFlyTo(); break;
    case FLIGHT_ALONG_LINE: UpdateAlongLine(); break;
    case FLIGHT_AROUND: UpdateAround(); break;
    }
    return m_nChangeCount != before;
}

void EKSphereCamera::EndFlight()
{
    // The state is cleared before the event is sent, so a flight that the receiver starts in
    // answer is not wiped out.
    m_bFlying = false;
    m_bPaused = false;
    m_pPath.reset();
    SendFlyOver(0, 0);
}

void EKSphereCamera::UpdateFlyTo()
{
    const double t = std::clamp((NowMs() - m_dFlyStart) / m_dFlyDuration, 0.0, 1.0);
    if (t >= 1.0) {
        // Ends on the exact pose asked for instead of an interpolated one.
        ApplyPose(m_FlyTo);
        EndFlight();
        return;
    }
    // Eases in and out: a quarter of the time covers about 0.15 of the way, half the time covers
    // half.
    const double s = 0.5 - 0.5 * std::cos(kPi * t);
    // Target along the great circle between the two.
    Pose pose;
    EKFlightPath::Interpolate(m_FlyFrom.lon, m_FlyFrom.lat, m_FlyTo.lon, m_FlyTo.lat, s, pose.lon, pose.lat);
    pose.alt = m_FlyFrom.alt + (m_FlyTo.alt - m_FlyFrom.alt) * s;
    pose.distance = m_FlyFrom.distance + (m_FlyTo.distance - m_FlyFrom.distance) * s;
    // The shorter way round: from 350 to 10 gives fmod(200, 360) - 180 = 20, and from 10 to 350
    // gives -20. A heading that passes 360 on the way is wrapped by ApplyPose.
    double turn = std::fmod(m_FlyTo.heading - m_FlyFrom.heading + 540.0, 360.0) - 180.0;
    pose.heading = m_FlyFrom.heading + turn * s;
    pose.tilt = m_FlyFrom.tilt + (m_FlyTo.tilt - m_FlyFrom.tilt) * s;
    ApplyPose(pose);
}

void EKSphereCamera::FlyAlongWithLine(EKGeoPolyline3D* line, double height, double headingOffset, double tilt, int)
{
    if (!line)
        return;
    // The line is copied with its heights placed, so the caller may change or drop it.
    std::vector<EKPoint3d> points;
    const int mode = line->GetAltitudeMode();
    for (int part = 0; part < line->GetSubCount(); ++part)
        for (int i = 0; i < line->GetSubPntCount(part); ++i) {
            EKPoint3d point = line->GetPoints(part)[i];
            // Heights are fixed here, once; ground that changes during the flight does not move
            // the path.
            if (mode == 0)
                point.z = GroundHeight(point.x, point.y);
            else if (mode == 1)
                point.z += GroundHeight(point.x, point.y);
            points.push_back(point);
        }
    std::unique_ptr<EKFlightPath> path(new EKFlightPath(points));
    // Checked before StopFly, so a line without a usable path leaves a running flight alone.
    if (path->IsEmpty())
        return;
    StopFly();
    m_pPath = std::move(path);
    m_dTravelled = 0.0;
    m_dPathHeading = m_pPath->GetHeadingAt(0.0);
    m_dAlongHeight = height;
    m_dAlongHeadingOffset = headingOffset;
    m_dAlongTilt = std::clamp(tilt, 0.0, kMaxTilt);
    // This flight advances by the time since its last step, not since its start, so a speed
    // changed on the way applies from there on.
    m_dLastStep = NowMs();
    m_eFlight = FLIGHT_ALONG_LINE;
    m_bFlying = true;
    m_bPaused = false;
    BeginMove();
    // Shows the first view at once instead of waiting for the next UpdateFlight.
    PlaceAlongLine();
}

void EKSphereCamera::PlaceAlongLine()
{
    // Here the eye rides on the path, while the other flights move the target; PoseFromState finds
    // the target from the eye. Needs m_pPath, so it may run only while a flight along a line is
    // on.
    const EKPoint3d point = m_pPath->GetPointAt(m_dTravelled);
    EKCameraState eye;
    eye.m_dLongitude = point.x;
    eye.m_dLatitude = point.y;
    eye.m_dAltitude = point.z + m_dAlongHeight;
    eye.m_dDistance = 0.0;
    // The offset is kept apart from the path's heading, so a view turned by mouse stays turned
    // through the bends.
    eye.m_dHeading = m_dPathHeading + m_dAlongHeadingOffset;
    eye.m_dTilt = m_dAlongTilt;
    eye.m_nAltitudeMode = 2;
    ApplyPose(PoseFromState(eye));
}

void EKSphereCamera::UpdateAlongLine()
{
    const double now = NowMs();
    // Seconds to spend in this step, first on turning, then on travelling. The loop lets one long
    // step cross several segments.
    double remaining = std::max(now - m_dLastStep, 0.0) / 1000.0;
    m_dLastStep = now;
    const double speed = m_Setting.GetFlyAlongLineSpeed();
    const double turnRate = m_Setting.GetFlyAlongLineRotateSpeed();
    bool finished = false;
    while (remaining > 0.0) {
        // Turn towards the path first; a non-positive rate turns at once.
        const double want = m_pPath->GetHeadingAt(m_dTravelled);
        const double turn = std::fmod(want - m_dPathHeading + 540.0, 360.0) - 180.0;
        if (std::fabs(turn) > 1e-9) {
            // A bend of 90 at 45 degrees per second needs 2 s; with 0.5 s left the heading moves
            // 22.5 and the flight waits at the corner.
            const double needed = turnRate > 0.0 ? std::fabs(turn) / turnRate : 0.0;
            if (needed > remaining) {
                m_dPathHeading += std::copysign(turnRate * remaining, turn);
                break;
            }
            m_dPathHeading = want;
            remaining -= needed;
        }
        // Without speed the flight only turns; going on would divide by zero.
        if (speed <= 0.0)
            break;
        const int segment = m_pPath->GetSegmentAt(m_dTravelled);
        const double end = m_pPath->GetSegmentEnd(segment);
        const double needed = (end - m_dTravelled) / speed;
        if (needed > remaining) {
            m_dTravelled += speed * remaining;
            // The heading changes along a segment too; following it here keeps that drift from
            // being treated as a bend.
            m_dPathHeading = m_pPath->GetHeadingAt(m_dTravelled);
            break;
        }
        // Set to the exact end rather than a sum. The loop relies on GetSegmentAt giving the next
        // segment from here, since otherwise remaining would stop shrinking.
        m_dTravelled = end;
        remaining -= needed;
        if (segment + 1 >= m_pPath->GetSegmentCount()) {
            finished = true;
            break;
        }
    }
    // Must come before EndFlight, which drops the path it reads.
    PlaceAlongLine();
    if (finished)
        EndFlight();
}

void EKSphereCamera::FlyAroundCenter(bool bClockwise, double distance, int repeatType, int)
{
    StartAround(m_Pose, bClockwise, distance, repeatType);
}

void EKSphereCamera::FlyAroundFeature(EKFeature* feature, bool bClockwise, double distance, int repeatType, int)
{
    EKGeometry* geometry = feature ? feature->GetGeometry() : nullptr;
    if (!geometry)
        return;
    const EKPoint3d position = geometry->GetPosition();
    // Heading, tilt and distance carry over from the present view; only the centre is replaced.
    Pose centre = m_Pose;
    centre.lon = position.x;
    centre.lat = position.y;
    centre.alt = position.z;
    if (geometry->GetAltitudeMode() == 0)
        centre.alt = GroundHeight(position.x, position.y);
    else if (geometry->GetAltitudeMode() == 1)
        centre.alt += GroundHeight(position.x, position.y);
    StartAround(centre, bClockwise, distance, repeatType);
}

void EKSphereCamera::StartAround(const Pose& centre, bool bClockwise, double distance, int repeatType)
{
    StopFly();
    Pose pose = centre;
    // Zero or a negative distance keeps the one in the centre pose.
    if (distance > 0.0)
        pose.distance = distance;
    // Done before the pose is stored, so the whole orbit uses the raised distance.
    KeepAboveGround(pose);
    m_FlyFrom = pose;
    m_bClockwise = bClockwise;
    m_dAroundHeading = pose.heading;
    // Zero turns means an orbit that goes on until it is stopped.
    m_nAroundTurns = std::max(repeatType, 0);
    m_dFlyStart = NowMs();
    m_eFlight = FLIGHT_AROUND;
    m_bFlying = true;
    m_bPaused = false;
    BeginMove();
    ApplyPose(pose);
}

void EKSphereCamera::UpdateAround()
{
    double elapsed = std::max(NowMs() - m_dFlyStart, 0.0);
    // Elapsed time is cut to whole turns, so a late last step still ends on the starting heading.
    const bool finished = m_nAroundTurns > 0 && elapsed >= m_nAroundTurns * kOrbitMs;
    if (finished)
        elapsed = m_nAroundTurns * kOrbitMs;
    // The orbit keeps the centre and distance it started with; only the heading moves.
    Pose pose = m_FlyFrom;
    // 2500 ms give 90 degrees.
    const double turned = 360.0 * elapsed / kOrbitMs;
    pose.heading = m_dAroundHeading + (m_bClockwise ? turned : -turned);
    // Taken from the live pose, so SetCenterTilt works during the orbit.
    pose.tilt = m_Pose.tilt;
    ApplyPose(pose);
    if (finished)
        EndFlight();
}

void EKSphereCamera::PauseFly()
{
    if (m_bFlying && !m_bPaused) {
        m_bPaused = true;
        m_dPauseStart = NowMs();
        SendPauseFly(0, 0);
    }
}

void EKSphereCamera::ContinueFly()
{
    if (m_bFlying && m_bPaused) {
        m_bPaused = false;
        // Moving the start by the length of the pause keeps elapsed time where it was: paused at 2
        // s for 10 s, a flight resumes at 2 s. A flight along a line counts from its last step
        // instead, hence the next line.
        m_dFlyStart += NowMs() - m_dPauseStart;
        m_dLastStep = NowMs();
    }
}

// For flights cut short; those that reach their end go through EndFlight and send a different
// event. Does nothing when no flight is on.
void EKSphereCamera::StopFly()
{
    if (m_bFlying) {
        m_bFlying = false;
        m_bPaused = false;
        m_pPath.reset();
        if (m_pStopFlyFunc)
            m_pStopFlyFunc(m_nEventContext, 0, 0);
    }
}

void EKSphereCamera::SetCenterTilt(double tilt)
{
    tilt = std::clamp(tilt, 0.0, kMaxTilt);
    // Avoids raising the change count when nothing changes.
    if (tilt == m_Pose.tilt)
        return;
    Pose pose = m_Pose;
    pose.tilt = tilt;
    ApplyPose(pose);
}

double EKSphereCamera::GetAltitude()
{
    return m_vEye.Length() - EARTH_RADIUS;
}

double EKSphereCamera::GetAltitudeAboveGroud()
{
    const EKVec3d geo = EKMath::CartesianToSphericalD(m_vEye);
    return geo.z - EARTH_RADIUS - GroundHeight(geo.x, geo.y);
}

bool EKSphereCamera::IntersectSphere(const EKPoint2i& widgetPoint, EKVec3d& hit, double radius)
{
    if (!m_pViewport)
        return false;
    EKVec3d nearPoint, farPoint;
    GetRay(m_pViewport->WindowToGLCoord(widgetPoint), nearPoint, farPoint);
    const EKVec3d direction = farPoint - nearPoint;
    // Equal points have no direction to normalise.
    if (direction.SquaredLength() == 0.0)
        return false;
    return RaySphere(nearPoint, direction, radius, hit);
}

void EKSphereCamera::GetViewRect(EKRect2d& rect)
{
    double west = 1e300, east = -1e300, south = 1e300, north = -1e300;
    bool missed = false;
    const int samples = 9;
    const int width = m_pViewport ? m_pViewport->GetActualWidth() : 0;
    const int height = m_pViewport ? m_pViewport->GetActualHeight() : 0;
    for (int iy = 0; iy < samples && width > 0 && height > 0; ++iy) {
        for (int ix = 0; ix < samples; ++ix) {
            // Spreads 9 × 9 samples from edge to edge: a width of 801 gives x = 0, 100 and so on
            // to 800.
            const EKPoint2i point(ix * (width - 1) / (samples - 1), iy * (height - 1) / (samples - 1));
            EKVec3d hit;
            if (!IntersectSphere(point, hit)) {
                missed = true;
                continue;
            }
            const EKVec3d geo = EKMath::CartesianToSphericalD(hit);
            // Longitudes are unrolled around the target so that west stays below east across the
            // date line: with the target at 179, a hit at -179 counts as 181.
            const double lon = m_Pose.lon + WrapLongitude(geo.x - m_Pose.lon);
            west = std::min(west, lon);
            east = std::max(east, lon);
            south = std::min(south, geo.y);
            north = std::max(north, geo.y);
        }
    }
    if (missed || west > east) {
        // The horizon shows: take in the whole cap seen from the eye.
        const EKVec3d eyeGeo = EKMath::CartesianToSphericalD(m_vEye);
        // Angle from the point below the eye to its horizon: an eye one radius above the sphere
        // gives acos(0.5) = 60 degrees.
        const double cap = std::acos(std::clamp(EARTH_RADIUS / m_vEye.Length(), -1.0, 1.0)) / kDeg;
        // Meridians close up towards the poles, so at latitude 60 the cap spans twice as many
        // degrees of longitude. The floor avoids dividing by zero at a pole.
        const double capLon = cap / std::max(std::cos(eyeGeo.y * kDeg), 1e-6);
        const double centre = m_Pose.lon + WrapLongitude(eyeGeo.x - m_Pose.lon);
        west = std::min(west, centre - capLon);
        east = std::max(east, centre + capLon);
        south = std::min(south, eyeGeo.y - cap);
        north = std::max(north, eyeGeo.y + cap);
    }
    rect.SetRect(west, north, east, south);
}

void EKSphereCamera::BeginMove()
{
    if (m_pBeginMoveFunc)
        m_pBeginMoveFunc(m_nEventContext);
}

void EKSphereCamera::BeginDrag(EKPoint2i point, DragMode mode)
{
    // A turn during a flight along a line steers the view of the flight instead of ending it.
    if (!(mode == DRAG_TURN && m_bFlying && m_eFlight == FLIGHT_ALONG_LINE))
        StopFly();
    m_eDrag = mode;
    m_bDragMoved = false;
    m_LastPoint = point;
    // A press beside the globe grabs nothing, and the pan then leaves the view as it is.
    m_bGrabbed = mode == DRAG_PAN && IntersectSphere(point, m_vGrab);
}

void EKSphereCamera::OnLButtonDown(EKWindowOperateParam*, EKPoint2i point)
{
    BeginDrag(point, DRAG_PAN);
}

void EKSphereCamera::OnRButtonDown(EKWindowOperateParam*, EKPoint2i point)
{
    BeginDrag(point, DRAG_TURN);
}

void EKSphereCamera::OnMButtonDown(EKWindowOperateParam*, EKPoint2i point)
{
    BeginDrag(point, DRAG_TURN);
}

void EKSphereCamera::OnLButtonUp(EKWindowOperateParam*, EKPoint2i)
{
    m_eDrag = DRAG_NONE;
}

void EKSphereCamera::OnRButtonUp(EKWindowOperateParam*, EKPoint2i)
{
    m_eDrag = DRAG_NONE;
}

void EKSphereCamera::OnMButtonUp(EKWindowOperateParam*, EKPoint2i)
{
    m_eDrag = DRAG_NONE;
}

void EKSphereCamera::OnMouseMove(EKWindowOperateParam* param, EKPoint2i& point)
{
    if (m_eDrag == DRAG_NONE)
        return;
    if (param && param->m_nFlags == 0) {
        // The button went up outside the window.
        m_eDrag = DRAG_NONE;
        return;
    }
    if (point == m_LastPoint)
        return;
    // Reported once per drag, at its first real movement, so a plain click does not count as a
    // move.
    if (!m_bDragMoved) {
        m_bDragMoved = true;
        BeginMove();
    }
    Pose pose = m_Pose;
    if (m_eDrag == DRAG_PAN) {
        if (m_bGrabbed) {
            const EKVec3d grab = EKMath::CartesianToSphericalD(m_vGrab);
            // Two passes: the first move changes the view the second one measures in.
            for (int pass = 0; pass < 2; ++pass) {
                EKVec3d hit;
                if (!IntersectSphere(point, hit))
                    break;
                const EKVec3d now = EKMath::CartesianToSphericalD(hit);
                // Moves the target by the gap between the grabbed point and the one now under the
                // cursor: grabbed at 10 and now over 12, the target goes 2 degrees west.
                pose.lon += WrapLongitude(grab.x - now.x);
                // Stops short of the poles, where longitude loses its meaning.
                pose.lat = std::clamp(pose.lat + grab.y - now.y, -89.0, 89.0);
                ApplyPose(pose);
            }
        }
    } else if (m_bFlying && m_eFlight == FLIGHT_ALONG_LINE) {
        // Changes the flight's own offset and tilt, not the pose, which the next step would
        // overwrite. 100 pixels turn 30 degrees.
        m_dAlongHeadingOffset += (point.x - m_LastPoint.x) * kTurnDegreesPerPixel;
        m_dAlongTilt = std::clamp(m_dAlongTilt + (point.y - m_LastPoint.y) * kTurnDegreesPerPixel, 0.0, kMaxTilt);
        PlaceAlongLine();
    } else {
        pose.heading += (point.x - m_LastPoint.x) * kTurnDegreesPerPixel;
        pose.tilt += (point.y - m_LastPoint.y) * kTurnDegreesPerPixel;
        ApplyPose(pose);
    }
    m_LastPoint = point;
}

void EKSphereCamera::OnMouseWheel(EKWindowOperateParam*, int16_t delta, EKPoint2i point)
{
    if (delta == 0)
        return;
    // A delta of 120 gives 0.8 and -120 gives 1.25, so opposite steps cancel out.
    const double factor = std::pow(0.8, delta / 120.0);
    if (m_bFlying && m_eFlight == FLIGHT_ALONG_LINE) {
        // The wheel brings the flight closer to the line or further from it.
        m_dAlongHeight = std::max(m_dAlongHeight, 1.0) * factor;
        PlaceAlongLine();
        return;
    }
    StopFly();
    BeginMove();
    Pose pose = m_Pose;
    EKVec3d hit;
    if (IntersectSphere(point, hit)) {
        const EKVec3d geo = EKMath::CartesianToSphericalD(hit);
        // At a factor of 0.8 the target goes a fifth of the way to the point under the cursor,
        // which keeps that point roughly in place on the screen.
        const double share = 1.0 - factor;
        pose.lon += WrapLongitude(geo.x - pose.lon) * share;
        pose.lat = std::clamp(pose.lat + (geo.y - pose.lat) * share, -89.0, 89.0);
    }
    pose.distance *= factor;
    // Zooming in ends at the clearance above the ground.
    KeepAboveGround(pose);
    ApplyPose(pose);
}

void EKSphereCamera::OnKeyDown(uint32_t key, uint32_t, uint32_t)
{
    double direction = 0.0;
    switch (key) {
    case 37: direction = -90.0; break;
    case 38: direction = 0.0; break;
    case 39: direction = 90.0; break;
    case 40: direction = 180.0; break;
    // Other keys change nothing.
    default: return;
    }
    // A tenth of the view's width at the target, along the heading turned by the key.
    const double step = 0.1 * 2.0 * m_Pose.distance * std::tan(GetFov() * 0.5) / EARTH_RADIUS / kDeg;
    const double bearing = (m_Pose.heading + direction) * kDeg;
    Pose pose = m_Pose;
    pose.lat = std::clamp(pose.lat + step * std::cos(bearing), -89.0, 89.0);
    // Divided by the cosine of the new latitude so that a step covers the same ground everywhere:
    // at latitude 60 it spans twice the degrees.
    pose.lon += step * std::sin(bearing) / std::max(std::cos(pose.lat * kDeg), 1e-6);
    ApplyPose(pose);
}

int EKSphereCamera::GetCursorKind() const
{
    switch (m_eDrag) {
    case DRAG_PAN: return CURSOR_PAN;
    case DRAG_TURN: return CURSOR_TURN;
    default: return CURSOR_IDLE;
    }
}

unsigned char EKSphereCamera::RenderScene(EKViewport* viewport, unsigned char render)
{
    // The frame is begun and ended even without a render function. The viewport must not be null.
    viewport->BeginFrame();
    if (m_pRenderFunc)
        m_pRenderFunc(m_nRenderContext, this, viewport, render);
    viewport->EndFrame();
    return 1;
}

} // namespace EKC
