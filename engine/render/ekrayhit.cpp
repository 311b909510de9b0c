/*
 * Intersects a ray with triangles and spheres. Each test answers whether there is a hit and writes
 * t only then; NearestTriangle runs Triangle over an index list and keeps the smallest distance.
 */
#include "ekrayhit.h"

#include <cmath>

namespace EKC {

bool EKRayHit::Triangle(const EKVec3d& origin, const EKVec3d& direction, const EKVec3d& a, const EKVec3d& b,
                        const EKVec3d& c, double& t)
{
    // Möller–Trumbore.
    const EKVec3d e1 = b - a, e2 = c - a;
    const EKVec3d p = direction.CrossProduct(e2);
    const double det = e1.DotProduct(p);
    const double scale = e1.Length() * e2.Length();
    // The limit grows with the edge lengths, so small triangles are not refused for their size. It
    // catches rays parallel to the plane and triangles with a zero edge before the division.
    if (std::fabs(det) <= 1e-14 * scale)
        return false;
    const double inv = 1.0 / det;
    const EKVec3d s = origin - a;
    // u and v are the weights of b and c at the hit; the point is inside when both are at least 0
    // and their sum at most 1.
    const double u = s.DotProduct(p) * inv;
    if (u < 0.0 || u > 1.0)
        return false;
    const EKVec3d q = s.CrossProduct(e1);
    const double v = direction.DotProduct(q) * inv;
    if (v < 0.0 || u + v > 1.0)
        return false;
    const double distance = e2.DotProduct(q) * inv;
    if (distance < 0.0)
        return false;
    t = distance;
    return true;
}

bool EKRayHit::NearestTriangle(const EKVec3d* points, const uint32_t* indices, size_t count, const EKVec3d& origin,
                               const EKVec3d& direction, double& t)
{
    bool found = false;
    // An incomplete triple at the end is ignored.
    for (size_t i = 0; i + 2 < count; i += 3) {
        double d = 0.0;
        // t is compared only once something was found, so its incoming value does not matter.
        if (Triangle(origin, direction, points[indices[i]], points[indices[i + 1]], points[indices[i + 2]], d) &&
            (!found || d < t)) {
            t = d;
            found = true;
        }
    }
    return found;
}

bool EKRayHit::Sphere(const EKVec3d& origin, const EKVec3d& direction, const EKVec3d& centre, double radius,
                      double& t)
{
    const EKVec3d oc = origin - centre;
    const double b = oc.DotProduct(direction);
    const double c = oc.DotProduct(oc) - radius * radius;
    // Five units from the centre with radius 2, aimed at it: b = -5, c = 21, disc = 4, so d = 5 -
    // 2 = 3.
    const double disc = b * b - c;
    if (disc < 0.0)
        return false;
    const double root = std::sqrt(disc);
    double d = -b - root;
    if (d < 0.0)
        d = -b + root;
    if (d < 0.0)
        return false;
    // c is at most 0 when the origin is inside or on the sphere.
    t = c <= 0.0 ? 0.0 : d;
    return true;
}

} // namespace EKC
