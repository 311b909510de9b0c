#include "ekgeopolyline3d.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ekmath.h"

namespace EKC {

namespace {

// Knot spacing of the centripetal spline: the square root of the plane distance.
double KnotStep(const EKPoint3d& a, const EKPoint3d& b)
{
    const double distance = std::hypot(b.x - a.x, b.y - a.y);
    // Points above one another still need distinct knots.
    return std::sqrt(std::max(distance, 1e-12));
}

EKPoint3d Lerp(const EKPoint3d& a, const EKPoint3d& b, double ta, double tb, double t)
{
    return a * ((tb - t) / (tb - ta)) + b * ((t - ta) / (tb - ta));
}

// Point at t of the centripetal Catmull-Rom span from p1 to p2 (Barry and Goldman's form).
EKPoint3d SplinePoint(const EKPoint3d& p0, const EKPoint3d& p1, const EKPoint3d& p2, const EKPoint3d& p3,
                      double fraction)
{
    const double t0 = 0.0;
    const double t1 = t0 + KnotStep(p0, p1);
    const double t2 = t1 + KnotStep(p1, p2);
    const double t3 = t2 + KnotStep(p2, p3);
    const double t = t1 + (t2 - t1) * fraction;
    const EKPoint3d a1 = Lerp(p0, p1, t0, t1, t);
    const EKPoint3d a2 = Lerp(p1, p2, t1, t2, t);
    const EKPoint3d a3 = Lerp(p2, p3, t2, t3, t);
    const EKPoint3d b1 = Lerp(a1, a2, t0, t2, t);
    const EKPoint3d b2 = Lerp(a2, a3, t1, t3, t);
    return Lerp(b1, b2, t1, t2, t);
}

std::vector<EKPoint3d> SmoothPart(const EKPoint3d* points, int count, int segments)
{
    std::vector<EKPoint3d> knots;
    knots.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        // Repeated points would give a span of zero length.
        if (knots.empty() || !(knots.back() == points[i])) {
            knots.push_back(points[i]);
        }
    }
    if (knots.size() < 3) {
        return std::vector<EKPoint3d>(points, points + count);
    }
    std::vector<EKPoint3d> curve;
    curve.reserve((knots.size() - 1) * size_t(segments) + 1);
    const size_t last = knots.size() - 1;
    for (size_t i = 0; i < last; ++i) {
        // Mirrored neighbours at both ends keep the curve's end directions.
        const EKPoint3d before = i == 0 ? knots[0] * 2.0 - knots[1] : knots[i - 1];
        const EKPoint3d after = i + 1 == last ? knots[last] * 2.0 - knots[last - 1] : knots[i + 2];
        curve.push_back(knots[i]);
        for (int s = 1; s < segments; ++s) {
            curve.push_back(SplinePoint(before, knots[i], knots[i + 1], after, double(s) / segments));
        }
    }
    curve.push_back(knots[last]);
    return curve;
}

} // namespace

EKGeoPolyline3D::~EKGeoPolyline3D() = default;

double EKGeoPolyline3D::GetSphereLength(double radius) const
{
    double length = 0.0;
    for (int part = 0; part < GetSubCount(); ++part) {
        const EKPoint3d* points = GetPoints(part);
        for (int i = 1; i < GetSubPntCount(part); ++i) {
            length += EKMath::SphereDistance(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, radius);
        }
    }
    return length;
}

double EKGeoPolyline3D::GetSpaceLength(bool withHeights, double radius) const
{
    double length = 0.0;
    for (int part = 0; part < GetSubCount(); ++part) {
        const EKPoint3d* points = GetPoints(part);
        EKVec3d previous;
        for (int i = 0; i < GetSubPntCount(part); ++i) {
            const double r = radius + (withHeights ? points[i].z : 0.0);
            const EKVec3d current = EKMath::SphericalToCartesianD(points[i].x, points[i].y, r);
            if (i > 0) {
                length += current.Distance(previous);
            }
            previous = current;
        }
    }
    return length;
}

void EKGeoPolyline3D::SmoothToSpline(int n)
{
    if (n < 1) {
        return;
    }
    // Bounds the output: 8000 points per span is far beyond what any display shows.
    n = std::min(n, 1000);
    std::vector<std::vector<EKPoint3d>> parts;
    parts.reserve(size_t(GetSubCount()));
    for (int part = 0; part < GetSubCount(); ++part) {
        parts.push_back(SmoothPart(GetPoints(part), GetSubPntCount(part), 8 * n));
    }
    SetParts(std::move(parts));
}

} // namespace EKC
