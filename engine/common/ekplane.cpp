/*
 * Sorts boxes and point lists to the sides of a plane, builds planes from points and carries them
 * into other spaces. Both side tests read the sign of GetDistance, so the normal need not have
 * unit length for them. A point at distance 0 counts as front.
 */
#include "ekplane.h"

#include <cmath>

namespace EKC {

EKPlane::EKPlane(const EKVec3d& p0, const EKVec3d& p1, const EKVec3d& p2)
{
    normal = (p1 - p0).CrossProduct(p2 - p0);
    normal.Normalize();
    d = -normal.DotProduct(p0);
}

int EKPlane::Intersect(const EKBBox& box) const
{
    if (box.IsEmpty()) {
        return 0;
    }
    const EKVec3d half = box.GetSize() * 0.5;
    const double dist = GetDistance(box.GetCenter());
    // The farthest a corner lies from the centre along the normal. Half sizes (1, 2, 3) with
    // normal (0, 0, -1) reach 3, so at dist 3 the box just touches the plane and gives 1.
    const double reach = std::fabs(normal.x) * half.x + std::fabs(normal.y) * half.y + std::fabs(normal.z) * half.z;
    if (dist + reach < 0.0) {
        return -1;
    }
    if (dist - reach >= 0.0) {
        return 1;
    }
    return 0;
}

int EKPlane::Intersect(const std::vector<EKVec3d>& points) const
{
    if (points.empty()) {
        return 0;
    }
    bool front = false;
    bool behind = false;
    for (const EKVec3d& p : points) {
        if (GetDistance(p) < 0.0) {
            behind = true;
        } else {
            front = true;
        }
        if (front && behind) {
            return 0;
        }
    }
    return front ? 1 : -1;
}

double EKPlane::Normalize()
{
    const double len = normal.Length();
    // A zero normal leaves the plane unchanged and gives 0.
    if (len > 0.0) {
        normal /= len;
        d /= len;
    }
    return len;
}

EKPlane EKPlane::operator*(const EKMatrix4d& matrix) const
{
    // A point p lies on the plane when [p 1]·π = 0; with p' = [p 1] × M the new plane is M⁻¹ π.
    const EKMatrix4d inv = matrix.Invert();
    const double pi[4] = {normal.x, normal.y, normal.z, d};
    double r[4];
    for (int i = 0; i < 4; ++i) {
        r[i] = inv[i][0] * pi[0] + inv[i][1] * pi[1] + inv[i][2] * pi[2] + inv[i][3] * pi[3];
    }
    // Not normalised: scaling in the matrix also scales GetDistance.
    return EKPlane(r[0], r[1], r[2], r[3]);
}

} // namespace EKC
