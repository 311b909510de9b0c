// EKBBox: an axis-aligned box in doubles, empty until it is given extents.
#pragma once

#include <array>

#include "ekvec.h"

namespace EKC {

// An axis-aligned box from a minimum to a maximum corner. GetCorners lists, with (x0, y0, z0)
// the minimum and (x1, y1, z1) the maximum:
//   0 (x0, y0, z0)  1 (x0, y1, z0)  2 (x1, y1, z0)  3 (x1, y0, z0)
//   4 (x1, y1, z1)  5 (x0, y1, z1)  6 (x0, y0, z1)  7 (x1, y0, z1)
// so corner 4 − corner 0 is the extent and corners 0..3 form the lower face.
class EKBBox
{
public:
    EKBBox() = default;
    EKBBox(const EKVec3d& minimum, const EKVec3d& maximum) { SetExtents(minimum, maximum); }

    // An empty box holds no point; its corners read as (0, 0, 0).
    bool IsEmpty() const { return m_bEmpty; }
    void SetEmpty();

    const EKVec3d& GetMinimum() const { return m_vMin; }
    const EKVec3d& GetMaximum() const { return m_vMax; }
    void SetExtents(const EKVec3d& minimum, const EKVec3d& maximum);

    // Widens the box to hold the other box, the point, or the box from minimum to maximum; an
    // empty box takes the operand as it is.
    void Merge(const EKBBox& other);
    void Merge(const EKVec3d& point);
    void Merge(const EKVec3d& minimum, const EKVec3d& maximum) { Merge(EKBBox(minimum, maximum)); }

    EKVec3d GetCenter() const { return (m_vMin + m_vMax) * 0.5; }
    EKVec3d GetSize() const { return m_vMax - m_vMin; }
    std::array<EKVec3d, 8> GetCorners() const;
    // Square of half the diagonal: the radius² of the sphere through the corners.
    double RadiusSquare() const { return GetSize().SquaredLength() * 0.25; }
    bool Contains(const EKVec3d& point) const;

    // Whether the ray from origin along direction (unbounded, forward only) meets the box;
    // hit is the entry point, or origin itself when it lies inside. Empty boxes are never hit.
    bool IsIntersectWithRay(const EKVec3d& origin, const EKVec3d& direction, EKVec3d& hit) const;

    bool operator==(const EKBBox& o) const
    {
        return m_bEmpty == o.m_bEmpty && m_vMin == o.m_vMin && m_vMax == o.m_vMax;
    }
    bool operator!=(const EKBBox& o) const { return !(*this == o); }

private:
    EKVec3d m_vMin;
    EKVec3d m_vMax;
    bool m_bEmpty = true;
};

} // namespace EKC
