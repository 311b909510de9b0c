/*
 * Keeps a box as two corners and an empty flag, and answers merge, containment and ray queries on
 * it. The flag, not the corners, decides emptiness, so a box of zero size at one point still
 * counts as filled. SetExtents stores the corners unsorted, so callers must pass the smaller
 * values first.
 */
#include "ekbbox.h"

#include <algorithm>
#include <limits>

namespace EKC {

void EKBBox::SetEmpty()
{
    // Zeroed corners let operator== treat two emptied boxes as equal, since it compares the
    // corners too.
    m_vMin = EKVec3d::ZERO;
    m_vMax = EKVec3d::ZERO;
    m_bEmpty = true;
}

void EKBBox::SetExtents(const EKVec3d& minimum, const EKVec3d& maximum)
{
    m_vMin = minimum;
    m_vMax = maximum;
    m_bEmpty = false;
}

void EKBBox::Merge(const EKBBox& other)
{
    if (other.m_bEmpty) {
        return;
    }
    if (m_bEmpty) {
        *this = other;
        return;
    }
    for (int i = 0; i < 3; ++i) {
        m_vMin[i] = std::min(m_vMin[i], other.m_vMin[i]);
        m_vMax[i] = std::max(m_vMax[i], other.m_vMax[i]);
    }
}

void EKBBox::Merge(const EKVec3d& point)
{
    // A point merges as a filled box of zero size, so the first one replaces an empty box's zero
    // corners.
    Merge(EKBBox(point, point));
}

std::array<EKVec3d, 8> EKBBox::GetCorners() const
{
    const EKVec3d& a = m_vMin;
    const EKVec3d& b = m_vMax;
    return {EKVec3d(a.x, a.y, a.z), EKVec3d(a.x, b.y, a.z), EKVec3d(b.x, b.y, a.z), EKVec3d(b.x, a.y, a.z),
            EKVec3d(b.x, b.y, b.z), EKVec3d(a.x, b.y, b.z), EKVec3d(a.x, a.y, b.z), EKVec3d(b.x, a.y, b.z)};
}

bool EKBBox::Contains(const EKVec3d& point) const
{
    if (m_bEmpty) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        if (point[i] < m_vMin[i] || point[i] > m_vMax[i]) {
            return false;
        }
    }
    return true;
}

bool EKBBox::IsIntersectWithRay(const EKVec3d& origin, const EKVec3d& direction, EKVec3d& hit) const
{
    if (m_bEmpty) {
        return false;
    }
    // Slab test: the ray parameter range inside all three slabs.
    double tNear = 0.0;
    double tFar = std::numeric_limits<double>::infinity();
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this slab never crosses its planes, so it misses unless the origin
        // already lies between them; this also avoids dividing by zero.
        if (direction[i] == 0.0) {
            if (origin[i] < m_vMin[i] || origin[i] > m_vMax[i]) {
                return false;
            }
            continue;
        }
        double t0 = (m_vMin[i] - origin[i]) / direction[i];
        double t1 = (m_vMax[i] - origin[i]) / direction[i];
        // A negative direction meets the maximum plane first. For a slab 0 to 2, origin 3 and
        // direction -1, t0 = 3 and t1 = 1 are swapped to 1 and 3.
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        tNear = std::max(tNear, t0);
        tFar = std::min(tFar, t1);
        if (tNear > tFar) {
            return false;
        }
    }
    hit = origin + direction * tNear;
    return true;
}

} // namespace EKC
