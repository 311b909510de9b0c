// EKPlane: a plane n · p + d = 0 with the side tests of culling.
#pragma once

#include <vector>

#include "ekbbox.h"
#include "ekmatrix4d.h"
#include "ekvec.h"

namespace EKC {

// A plane; points with normal · p + d >= 0 lie in front of it (inside, for frustum planes).
class EKPlane
{
public:
    EKVec3d normal;
    double d = 0.0;

    EKPlane() = default;
    EKPlane(const EKVec3d& n, double dist) : normal(n), d(dist) {}
    EKPlane(double a, double b, double c, double dist) : normal(a, b, c), d(dist) {}
    // Through point, facing along n.
    EKPlane(const EKVec3d& n, const EKVec3d& point) : normal(n), d(-n.DotProduct(point)) {}
    // Through three points; the front is where their order appears counter-clockwise.
    EKPlane(const EKVec3d& p0, const EKVec3d& p1, const EKVec3d& p2);

    // Signed: positive in front.
    double GetDistance(const EKVec3d& point) const { return normal.DotProduct(point) + d; }
    // −1 when everything lies behind, 1 when everything lies in front or on the plane, 0 when
    // it straddles (an empty box or list also gives 0).
    int Intersect(const EKBBox& box) const;
    int Intersect(const std::vector<EKVec3d>& points) const;

    // Scales normal and distance so the normal has unit length; answers the former length.
    double Normalize();

    // The plane in the space that matrix maps points into (point × matrix).
    EKPlane operator*(const EKMatrix4d& matrix) const;

    bool operator==(const EKPlane& o) const { return normal == o.normal && d == o.d; }
    bool operator!=(const EKPlane& o) const { return !(*this == o); }
};

} // namespace EKC
