/*
 * Grows a bounding sphere. The point and box forms wrap their operand in a sphere and hand it to
 * the sphere overload.
 */
#include "ekbsphere.h"

#include <cmath>

namespace EKC {

void EKBSphere::ExpandBy(const EKVec3d& point)
{
    ExpandBy(EKBSphere(point, 0.0));
}

void EKBSphere::ExpandBy(const EKBSphere& other)
{
    if (!other.IsValid()) {
        return;
    }
    if (!IsValid()) {
        *this = other;
        return;
    }
    const double d = m_vCenter.Distance(other.m_vCenter);
    if (d + other.m_dRadius <= m_dRadius) {
        return;
    }
    if (d + m_dRadius <= other.m_dRadius) {
        *this = other;
        return;
    }
    // The new sphere spans both far sides: radii 1 and 2 at distance 5 give radius 4, and the
    // centre moves 3/5 of the way. Concentric spheres have returned above, so d is not 0 here.
    const double radius = (m_dRadius + other.m_dRadius + d) * 0.5;
    m_vCenter += (other.m_vCenter - m_vCenter) * ((radius - m_dRadius) / d);
    m_dRadius = radius;
}

void EKBSphere::ExpandBy(const EKBBox& box)
{
    if (box.IsEmpty()) {
        return;
    }
    ExpandBy(EKBSphere(box.GetCenter(), std::sqrt(box.RadiusSquare())));
}

} // namespace EKC
