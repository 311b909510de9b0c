// EKRayHit: ray tests of the picking code.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ekvec.h"

namespace EKC {

// Exact double-precision tests; the ray direction is a unit vector, so t is a distance.
class EKRayHit
{
public:
    // Distance to the triangle (both faces), or false when the ray misses it or it lies behind.
    static bool Triangle(const EKVec3d& origin, const EKVec3d& direction, const EKVec3d& a, const EKVec3d& b,
                         const EKVec3d& c, double& t);
    // Nearest of count / 3 indexed triangles.
    static bool NearestTriangle(const EKVec3d* points, const uint32_t* indices, size_t count, const EKVec3d& origin,
                                const EKVec3d& direction, double& t);
    // Nearer entry distance into the sphere (from the origin when it starts inside).
    static bool Sphere(const EKVec3d& origin, const EKVec3d& direction, const EKVec3d& centre, double radius,
                       double& t);
};

} // namespace EKC
