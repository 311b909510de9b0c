/*
 * Converts between geographic and world coordinates on a sphere and measures lines of points in
 * three ways: straight chords through space, arcs along the sphere without heights, and chords
 * over sampled terrain. Angles are in degrees, lengths in metres, and world coordinates start at
 * the sphere's centre. No state is kept between calls, and fewer than two points measure 0.
 */
#include "ekgeomeasure.h"

#include <algorithm>
#include <cmath>

#include "ekggrid.h"
#include "ekmath.h"

namespace EKC {

namespace {

const double kRadius = 6378137.0;

} // namespace

EKVec3d EKGeoMeasure::ToWorld(const EKPoint3d& geo)
{
    return EKMath::SphericalToCartesianD(geo.x, geo.y, kRadius + geo.z);
}

EKPoint3d EKGeoMeasure::ToGeo(const EKVec3d& world)
{
    const EKVec3d s = EKMath::CartesianToSphericalD(world);
    return EKPoint3d(s.x, s.y, s.z - kRadius);
}

EKPoint3d EKGeoMeasure::Interpolate(const EKPoint3d& a, const EKPoint3d& b, double t)
{
    const EKVec3d ua = EKMath::SphericalToCartesianD(a.x, a.y, 1.0);
    const EKVec3d ub = EKMath::SphericalToCartesianD(b.x, b.y, 1.0);
    const double omega = std::acos(std::clamp(ua.DotProduct(ub), -1.0, 1.0));
    EKVec3d u;
    // Nearly equal directions would mean dividing by a sine close to zero; a straight blend is as
    // good over so small an angle.
    if (omega < 1e-12) {
        u = ua + (ub - ua) * t;
    } else {
        const double s = std::sin(omega);
        u = ua * (std::sin((1.0 - t) * omega) / s) + ub * (std::sin(t * omega) / s);
    }
    const EKVec3d geo = EKMath::CartesianToSphericalD(u);
    return EKPoint3d(geo.x, geo.y, a.z + (b.z - a.z) * t);
}

// From 0, 0 with azimuth 90 and distance 111319.49, delta is one degree and the result is
// longitude 1, latitude 0. The height is carried over, and the longitude is not wrapped: one
// degree east of 179.5 gives 180.5.
EKPoint3d EKGeoMeasure::Destination(const EKPoint3d& a, double azimuth, double distance)
{
    const double deg = 3.14159265358979323846 / 180.0;
    const double lat1 = a.y * deg, lon1 = a.x * deg, bearing = azimuth * deg, delta = distance / kRadius;
    const double lat2 =
        std::asin(std::sin(lat1) * std::cos(delta) + std::cos(lat1) * std::sin(delta) * std::cos(bearing));
    const double lon2 = lon1 + std::atan2(std::sin(bearing) * std::sin(delta) * std::cos(lat1),
                                          std::cos(delta) - std::sin(lat1) * std::sin(lat2));
    return EKPoint3d(lon2 / deg, lat2 / deg, a.z);
}

double EKGeoMeasure::Horizontal(const EKPoint3d& a, const EKPoint3d& b)
{
    return EKMath::SphereDistance(a.x, a.y, b.x, b.y, kRadius);
}

double EKGeoMeasure::SpatialLength(const EKPoint3d* points, int count)
{
    double length = 0.0;
    // Height differences count here, and a long chord runs below the curve of the sphere, which
    // makes it shorter than the arc.
    for (int i = 1; i < count; ++i)
        length += (ToWorld(points[i]) - ToWorld(points[i - 1])).Length();
    return length;
}

double EKGeoMeasure::ProjectedLength(const EKPoint3d* points, int count)
{
    double length = 0.0;
    for (int i = 1; i < count; ++i)
        length += Horizontal(points[i - 1], points[i]);
    return length;
}

double EKGeoMeasure::GroundLength(const EKPoint3d* points, int count, EKGGrid& grid, double step, int minPieces)
{
    double length = 0.0;
    for (int i = 1; i < count; ++i) {
        const double span = Horizontal(points[i - 1], points[i]);
        // A span of 250 with step 100 gives ceil(2.5) = 3 pieces, or 5 if minPieces is 5. A step
        // of 0 or less leaves minPieces alone to decide.
        double pieces = std::max(1.0, double(minPieces));
        if (step > 0.0)
            pieces = std::max(pieces, std::ceil(span / step));
        // A span never costs more than a million terrain reads.
        const int n = int(std::min(pieces, 1e6));
        // The heights of the given points are replaced by the grid's, so only their longitude and
        // latitude matter.
        EKPoint3d last = points[i - 1];
        last.z = grid.GetHeight(last.x, last.y);
        EKVec3d lastWorld = ToWorld(last);
        for (int k = 1; k <= n; ++k) {
            // Each sample is taken from the span's own ends, not from the previous sample, so
            // rounding does not build up.
            EKPoint3d p = Interpolate(points[i - 1], points[i], double(k) / n);
            p.z = grid.GetHeight(p.x, p.y);
            const EKVec3d world = ToWorld(p);
            length += (world - lastWorld).Length();
            lastWorld = world;
        }
    }
    return length;
}

} // namespace EKC
