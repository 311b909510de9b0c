/*
 * Derives six clipping planes from the product of world, view and projection, and tests points,
 * boxes, spheres and lines against them. Matrices are set first, then UpdateFrustum turns them
 * into planes; until that call the tests use the old planes. A second plane set can hold a
 * snapshot for ContainsPoint. The scene range is tracked on its own and does not affect the
 * planes.
 */
#include "ekfrustum.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace EKC {

namespace {

// Column k of m as plane coefficients (a, b, c, d).
EKVec3d ColumnXyz(const EKMatrix4d& m, int k)
{
    // Row 3 of the column, the d coefficient, is read separately in ComputeFrustum.
    return EKVec3d(m[0][k], m[1][k], m[2][k]);
}

} // namespace

EKFrustum::EKFrustum() = default;

EKFrustum::~EKFrustum() = default;

// Takes m_matView as it stands, without UpdateView, so an outdated view must be rebuilt before
// this call.
void EKFrustum::UpdateFrustum()
{
    ComputeFrustum(m_matWorld * m_matView * m_matProjection);
}

const EKMatrix4d& EKFrustum::GetViewMatrix()
{
    UpdateView();
    return m_matView;
}

const EKMatrix4d& EKFrustum::GetWorldMatrix()
{
    return m_matWorld;
}

const EKMatrix4d& EKFrustum::GetProjectionMatrix() const
{
    return m_matProjection;
}

// Writing through this pointer changes the projection but not the planes; call UpdateFrustum
// afterwards.
EKMatrix4d* EKFrustum::GetProjectionMatrixP()
{
    return &m_matProjection;
}

const EKPlane* EKFrustum::GetFrustumPlanes()
{
    return m_planes;
}

void EKFrustum::UpdateSceneRange(const EKVec3d& minimum, const EKVec3d& maximum)
{
    for (int i = 0; i < 3; ++i) {
        // The reach is the larger distance from 0 on this axis: a minimum of -5 and a maximum of 3
        // give 5.
        const double reach = std::max(std::fabs(minimum[i]), std::fabs(maximum[i]));
        if (m_bSceneRangeEmpty) {
            m_vSceneExtent[i] = reach;
            m_vSceneMin[i] = minimum[i];
            m_vSceneMax[i] = maximum[i];
        } else {
            m_vSceneExtent[i] = std::max(m_vSceneExtent[i], reach);
            m_vSceneMin[i] = std::min(m_vSceneMin[i], minimum[i]);
            m_vSceneMax[i] = std::max(m_vSceneMax[i], maximum[i]);
        }
    }
    // Cleared only after the loop, so that on the first call all three axes take their starting
    // values instead of being merged with unset ones.
    m_bSceneRangeEmpty = 0;
}

bool EKFrustum::IsViewOutOfDate() const
{
    return m_bViewOutOfDate != 0;
}

void EKFrustum::InvalidateView()
{
    m_bViewOutOfDate = 1;
}

void EKFrustum::UpdateView()
{
    if (IsViewOutOfDate()) {
        UpdateViewImpl();
    }
}

// Leaves the out-of-date flag set; SetViewMatrix is what clears it.
void EKFrustum::UpdateViewImpl()
{
}

void EKFrustum::SetProjectionMatrix(const EKMatrix4d& projection)
{
    m_matProjection = projection;
}

void EKFrustum::SetViewMatrix(const EKMatrix4d& view)
{
    m_matView = view;
    m_bViewOutOfDate = 0;
}

// Points are row vectors, so clip x, y, z and w are the dot products with columns 0 to 3. A point
// is inside when -w <= x <= w, and likewise for y and z; each inequality gives one plane, for
// example w + x >= 0 for the left one.
void EKFrustum::ComputeFrustum(const EKMatrix4d& m)
{
    const EKVec3d c0 = ColumnXyz(m, 0);
    const EKVec3d c1 = ColumnXyz(m, 1);
    const EKVec3d c2 = ColumnXyz(m, 2);
    const EKVec3d c3 = ColumnXyz(m, 3);
    const double d0 = m[3][0];
    const double d1 = m[3][1];
    const double d2 = m[3][2];
    const double d3 = m[3][3];
    m_planes[PLANE_BOTTOM] = EKPlane(c3 + c1, d3 + d1);
    m_planes[PLANE_FAR] = EKPlane(c3 - c2, d3 - d2);
    m_planes[PLANE_RIGHT] = EKPlane(c3 - c0, d3 - d0);
    m_planes[PLANE_LEFT] = EKPlane(c3 + c0, d3 + d0);
    m_planes[PLANE_NEAR] = EKPlane(c3 + c2, d3 + d2);
    m_planes[PLANE_TOP] = EKPlane(c3 - c1, d3 - d1);
    for (EKPlane& plane : m_planes) {
        // With unit normals GetDistance is a true distance, which the sphere tests compare with
        // the radius.
        plane.Normalize();
    }
}

// Maps the near distance to depth -1 and the far one to 1, looking along -z. With n = 1 and f = 3,
// m[2][2] is -2 and m[3][2] is -3: z = -1 gives -1 / 1 = -1, and z = -3 gives 3 / 3 = 1. The
// window must have width and height, and n must differ from f, or a division by zero results.
EKMatrix4d EKFrustum::ComputeProMatrix(double l, double t, double r, double b, double n, double f)
{
    EKMatrix4d m = EKMatrix4d::ZERO;
    m[0][0] = 2.0 * n / (r - l);
    m[1][1] = 2.0 * n / (t - b);
    m[2][0] = (l + r) / (r - l);
    m[2][1] = (t + b) / (t - b);
    m[2][2] = -(n + f) / (f - n);
    m[2][3] = -1.0;
    m[3][2] = -2.0 * f * n / (f - n);
    return m;
}

// The angle is in radians and spans the full height. A right angle with near 1 and aspect 2 gives
// top 1 and the window (-2, 1, 2, -1).
EKMatrix4d EKFrustum::ComputeProMatrix(double aspect, double fov, double nearDist, double farDist)
{
    const double top = std::tan(fov * 0.5) * nearDist;
    return ComputeProMatrix(-top * aspect, top, top * aspect, -top, nearDist, farDist);
}

unsigned char EKFrustum::InsideAll(const EKPlane* planes, const EKVec3d& point)
{
    for (int i = 0; i < PLANE_COUNT; ++i) {
        if (planes[i].GetDistance(point) < 0.0) {
            return 0;
        }
    }
    return 1;
}

unsigned char EKFrustum::Contains(const EKVec3d& point) const
{
    return InsideAll(m_planes, point);
}

unsigned char EKFrustum::Contains(const EKBBox& box) const
{
    for (const EKPlane& plane : m_planes) {
        if (plane.Intersect(box) < 0) {
            return 0;
        }
    }
    return 1;
}

unsigned char EKFrustum::Contains(const EKBSphere& sphere) const
{
    for (const EKPlane& plane : m_planes) {
        // With radius 2, a centre 1.5 behind the plane still passes and one 3 behind fails.
        if (plane.GetDistance(sphere.GetCenter()) < -sphere.GetRadius()) {
            return 0;
        }
    }
    return 1;
}

unsigned char EKFrustum::Contains(const std::vector<EKVec3d>& points) const
{
    for (const EKVec3d& p : points) {
        if (InsideAll(m_planes, p)) {
            return 1;
        }
    }
    return 0;
}

unsigned char EKFrustum::ContainsAllOf(const EKBSphere& sphere) const
{
    for (const EKPlane& plane : m_planes) {
        // A sphere that just touches a plane from inside fails, since the distance must exceed the
        // radius.
        if (!(plane.GetDistance(sphere.GetCenter()) > sphere.GetRadius())) {
            return 0;
        }
    }
    return 1;
}

unsigned char EKFrustum::ContainsAllOf(const std::vector<EKVec3d>& points) const
{
    for (const EKPlane& plane : m_planes) {
        if (plane.Intersect(points) < 1) {
            return 0;
        }
    }
    return 1;
}

unsigned char EKFrustum::containsAllOf(const EKBBox& box) const
{
    for (const EKPlane& plane : m_planes) {
        if (plane.Intersect(box) < 1) {
            return 0;
        }
    }
    return 1;
}

unsigned char EKFrustum::ContainsPoint(const EKVec3d& point, unsigned char useSecondSet) const
{
    return InsideAll(useSecondSet ? m_planesSecond : m_planes, point);
}

// Conservative: a box outside the volume but not wholly behind any single plane, such as one near
// an edge, still counts as visible.
unsigned char EKFrustum::IsVisible(const EKBBox& box) const
{
    const std::array<EKVec3d, 8> corners = box.GetCorners();
    for (const EKPlane& plane : m_planes) {
        bool allBehind = true;
        for (const EKVec3d& c : corners) {
            if (plane.GetDistance(c) >= 0.0) {
                allBehind = false;
                break;
            }
        }
        if (allBehind) {
            return 0;
        }
    }
    return 1;
}

unsigned char EKFrustum::IntersectWithLine(const EKVec3d& origin, const EKVec3d& direction, double& t, EKVec3d& hit,
                                           unsigned char limited, double limit) const
{
    for (int i = 0; i < PLANE_COUNT; ++i) {
        const EKPlane& plane = m_planes[i];
        const double s = plane.normal.DotProduct(direction);
        // The line runs almost parallel to the plane; dividing by s would give a huge or undefined
        // t.
        if (s > -1e-10 && s < 1e-10) {
            continue;
        }
        // Solves normal · (origin + t × direction) + d = 0. For the normal (1, 0, 0), d = 5,
        // origin 0 and direction (-1, 0, 0), s is -1 and t is 5. Both t and limit count in lengths
        // of direction.
        t = (-plane.d - plane.normal.DotProduct(origin)) / s;
        if (t < 0.0 || (limited && t > limit)) {
            continue;
        }
        hit = origin + direction * t;
        bool inside = true;
        for (int j = 0; j < PLANE_COUNT && inside; ++j) {
            // The crossed plane itself is skipped, as rounding may put the hit slightly behind it.
            inside = j == i || m_planes[j].GetDistance(hit) >= 0.0;
        }
        if (inside) {
            return 1;
        }
    }
    return 0;
}

// Takes the snapshot that ContainsPoint reads with useSecondSet; later UpdateFrustum calls leave
// it unchanged.
void EKFrustum::RestorePalnes()
{
    for (int i = 0; i < PLANE_COUNT; ++i) {
        m_planesSecond[i] = m_planes[i];
    }
}

EKVec3d EKFrustum::GetSceneMaxDim() const
{
    return m_bSceneRangeEmpty ? EKVec3d(100.0, 100.0, 100.0) : m_vSceneExtent;
}

} // namespace EKC
