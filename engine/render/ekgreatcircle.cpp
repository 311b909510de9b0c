/*
 * Splits each segment of a polyline into equal arcs by interpolating between unit vectors and
 * converting the results back to degrees. Heights are interpolated separately.
 */
#include "ekgreatcircle.h"

#include <algorithm>
#include <cmath>

#include "ekmath.h"

namespace EKC {

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

// Shifts lon by whole turns to within 180 degrees of previous: after 170, -170 becomes 190.
double Unwrap(double lon, double previous)
{
    double d = std::fmod(lon - previous, 360.0);
    if (d > 180.0)
        d -= 360.0;
    else if (d < -180.0)
        d += 360.0;
    return previous + d;
}

} // namespace

void EKGreatCircle::Densify(const EKPoint3d* points, int count, double maxStep, std::vector<EKPoint3d>& out,
                            std::vector<uint32_t>* kept)
{
    if (!points || count <= 0)
        return;
    out.reserve(out.size() + (size_t)count);
    if (kept)
        kept->reserve(kept->size() + (size_t)count);
    EKPoint3d previous = points[0];
    if (kept)
        kept->push_back((uint32_t)out.size());
    out.push_back(previous);
    for (int i = 1; i < count; ++i) {
        EKPoint3d next = points[i];
        next.x = Unwrap(next.x, previous.x);
        const EKVec3d a = EKMath::SphericalToCartesianD(previous.x, previous.y, 1.0);
        const EKVec3d b = EKMath::SphericalToCartesianD(next.x, next.y, 1.0);
        // atan2 of sine and cosine stays accurate for very short arcs, where acos of the dot
        // product loses digits.
        const double angle = std::atan2(a.CrossProduct(b).Length(), a.DotProduct(b));
        // The 1e-9 keeps rounding from adding a piece: 10 degrees at step 5 gives 2. Coincident
        // points give 0, raised to 1.
        const int pieces = maxStep > 0.0 ? std::max(1, (int)std::ceil(angle / kDeg / maxStep - 1e-9)) : 1;
        const double sine = std::sin(angle);
        for (int k = 1; k < pieces; ++k) {
            const double t = (double)k / pieces;
            // Spherical interpolation; pieces > 1 only when the arc is long enough for sin > 0.
            const double wa = std::sin((1.0 - t) * angle) / sine;
            const double wb = std::sin(t * angle) / sine;
            const EKVec3d p = a * wa + b * wb;
            const EKVec3d geo = EKMath::CartesianToSphericalD(p);
            EKPoint3d q(geo.x, geo.y, previous.z + (next.z - previous.z) * t);
            q.x = Unwrap(q.x, out.back().x);
            out.push_back(q);
        }
        // Unwrapped again because the inserted points may have carried the longitude another way,
        // as on an arc across a pole.
        next.x = Unwrap(next.x, out.back().x);
        if (kept)
            kept->push_back((uint32_t)out.size());
        out.push_back(next);
        previous = next;
    }
}

} // namespace EKC
