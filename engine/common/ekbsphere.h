// EKBSphere: a bounding sphere; a radius below 0 marks it empty.
#pragma once

#include "ekbbox.h"
#include "ekvec.h"

namespace EKC {

// A sphere that grows to enclose what it is expanded by; starts empty (centre 0, radius −1).
class EKBSphere
{
public:
    EKBSphere() = default;
    EKBSphere(const EKVec3d& center, double radius) : m_vCenter(center), m_dRadius(radius) {}

    bool IsValid() const { return m_dRadius >= 0.0; }
    void SetEmpty()
    {
        m_vCenter = EKVec3d::ZERO;
        m_dRadius = -1.0;
    }
    const EKVec3d& GetCenter() const { return m_vCenter; }
    void SetCenter(const EKVec3d& center) { m_vCenter = center; }
    double GetRadius() const { return m_dRadius; }
    void SetRadius(double radius) { m_dRadius = radius; }

    // Grows (moving the centre as little as needed) to enclose the point, the sphere or the box;
    // an empty operand changes nothing and an empty sphere takes the operand's extent.
    void ExpandBy(const EKVec3d& point);
    void ExpandBy(const EKBSphere& other);
    void ExpandBy(const EKBBox& box);

    bool operator==(const EKBSphere& o) const { return m_vCenter == o.m_vCenter && m_dRadius == o.m_dRadius; }
    bool operator!=(const EKBSphere& o) const { return !(*this == o); }

private:
    EKVec3d m_vCenter;
    double m_dRadius = -1.0;
};

} // namespace EKC
