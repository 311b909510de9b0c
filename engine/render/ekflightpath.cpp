/*
 * Turns a list of points into a path addressed by metres travelled, and answers position and
 * heading at a distance. The constructor fills m_Along with the running distance at each kept
 * point, entry for entry with m_Points. GetSegmentAt searches that table, and GetPointAt and
 * GetHeadingAt start from the segment it finds. Neither list changes after construction.
 */
#include "ekflightpath.h"

#include <algorithm>
#include <cmath>

#include "ekmath.h"

namespace EKC {

namespace {

const double kRadius = 6378137.0;
const double kDeg = 3.14159265358979323846 / 180.0;

} // namespace

EKFlightPath::EKFlightPath(const std::vector<EKPoint3d>& points)
{
    for (const EKPoint3d& point : points) {
        if (!m_Points.empty()) {
            const EKPoint3d& last = m_Points.back();
            // Only horizontal distance counts, so a point straight above the last kept one is
            // dropped along with its height. This keeps neighbouring entries of m_Along apart, and
            // GetPointAt divides by their difference.
            if (EKMath::SphereDistance(last.x, last.y, point.x, point.y, kRadius) < 1e-6)
                continue;
        }
        m_Points.push_back(point);
    }
    double along = 0.0;
    for (size_t i = 0; i < m_Points.size(); ++i) {
        if (i > 0)
            along += EKMath::SphereDistance(m_Points[i - 1].x, m_Points[i - 1].y, m_Points[i].x, m_Points[i].y, kRadius);
        m_Along.push_back(along);
    }
}

int EKFlightPath::GetSegmentAt(double distance) const
{
    if (IsEmpty())
        return 0;
    // With m_Along {0, 100, 250}, 100 finds index 2 and gives segment 1; 250 gives 2, clamped to
    // 1; -5 gives -1, clamped to 0.
    const auto after = std::upper_bound(m_Along.begin(), m_Along.end(), distance);
    const int segment = (int)(after - m_Along.begin()) - 1;
    return std::clamp(segment, 0, GetSegmentCount() - 1);
}

EKPoint3d EKFlightPath::GetPointAt(double distance) const
{
    if (m_Points.empty())
        return EKPoint3d();
    if (IsEmpty())
        return m_Points.front();
    const int segment = GetSegmentAt(distance);
    const EKPoint3d& a = m_Points[segment];
    const EKPoint3d& b = m_Points[segment + 1];
    // The clamp holds distances before the start or past the end at the path's end points.
    const double t = std::clamp((distance - m_Along[segment]) / (m_Along[segment + 1] - m_Along[segment]), 0.0, 1.0);
    EKPoint3d point;
    Interpolate(a.x, a.y, b.x, b.y, t, point.x, point.y);
    point.z = a.z + (b.z - a.z) * t;
    return point;
}

double EKFlightPath::GetHeadingAt(double distance) const
{
    if (IsEmpty())
        return 0.0;
    const int segment = GetSegmentAt(distance);
    const EKPoint3d here = GetPointAt(std::min(distance, m_Along[segment + 1]));
    const EKPoint3d& end = m_Points[segment + 1];
    // At the very end of a segment the remaining piece has no direction: look back instead.
    if (EKMath::SphereDistance(here.x, here.y, end.x, end.y, kRadius) < 1e-3) {
        const EKPoint3d& start = m_Points[segment];
        // A path arriving due east looks back at 270, and 270 + 180 = 450 wraps to 90.
        return std::fmod(Bearing(end.x, end.y, start.x, start.y) + 180.0, 360.0);
    }
    // Taken from the current point, not the segment's start, because the heading along a great
    // circle changes on the way.
    return Bearing(here.x, here.y, end.x, end.y);
}

void EKFlightPath::Interpolate(double lon1, double lat1, double lon2, double lat2, double t, double& lon,
                               double& lat)
{
    const EKVec3d a = EKMath::SphericalToCartesianD(lon1, lat1, 1.0);
    const EKVec3d b = EKMath::SphericalToCartesianD(lon2, lat2, 1.0);
    // Rounding can push the dot product of equal directions just past 1, where acos gives NaN.
    const double omega = std::acos(std::clamp(a.DotProduct(b), -1.0, 1.0));
    EKVec3d dir = a;
    // For a smaller angle the division by its sine would break down, so the result stays at the
    // first point.
    if (omega > 1e-12) {
        const double so = std::sin(omega);
        dir = a * (std::sin((1.0 - t) * omega) / so) + b * (std::sin(t * omega) / so);
    }
    const EKVec3d geo = EKMath::CartesianToSphericalD(dir);
    lon = geo.x;
    lat = geo.y;
}

double EKFlightPath::Bearing(double lon1, double lat1, double lon2, double lat2)
{
    const double p1 = lat1 * kDeg, p2 = lat2 * kDeg, dl = (lon2 - lon1) * kDeg;
    const double y = std::sin(dl) * std::cos(p2);
    const double x = std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl);
    const double heading = std::atan2(y, x) / kDeg;
    // atan2 answers from -180 to 180, so due west comes as -90 and leaves as 270.
    return heading < 0.0 ? heading + 360.0 : heading;
}

} // namespace EKC
