/*
 * Keeps a rectangle and a height range together with an explicit empty flag, which decides whether
 * Merge takes the operand whole or widens edge by edge. A point is merged as a box of zero size.
 */
#include "ekgeobbox.h"

#include <algorithm>

namespace EKC {

void EKGeoBBox::SetEmpty()
{
    m_bounds.SetEmpty();
    m_dMinZ = 0.0;
    m_dMaxZ = 0.0;
    m_bEmpty = true;
}

void EKGeoBBox::SetValue(double west, double east, double south, double north, double minZ, double maxZ)
{
    m_bounds.SetRect(west, north, east, south);
    m_dMinZ = minZ;
    m_dMaxZ = maxZ;
    m_bEmpty = false;
}

void EKGeoBBox::SetGeoBounds(const EKRect2d& bounds)
{
    m_bounds = bounds;
    m_bEmpty = false;
}

void EKGeoBBox::Merge(const EKGeoBBox& other)
{
    // An empty box still holds heights of 0, which would otherwise be mixed in: merged with
    // 100..200 they would give 0..200.
    if (other.m_bEmpty) {
        return;
    }
    if (m_bEmpty) {
        *this = other;
        return;
    }
    m_bounds.left = std::min(m_bounds.left, other.m_bounds.left);
    m_bounds.right = std::max(m_bounds.right, other.m_bounds.right);
    // Top is north, so it grows towards the larger value.
    m_bounds.top = std::max(m_bounds.top, other.m_bounds.top);
    m_bounds.bottom = std::min(m_bounds.bottom, other.m_bounds.bottom);
    m_dMinZ = std::min(m_dMinZ, other.m_dMinZ);
    m_dMaxZ = std::max(m_dMaxZ, other.m_dMaxZ);
}

void EKGeoBBox::Merge(const EKPoint3d& point)
{
    EKGeoBBox box;
    box.SetValue(point.x, point.x, point.y, point.y, point.z, point.z);
    Merge(box);
}

void EKGeoBBox::ClampToLatLonRange()
{
    // A box wholly outside collapses onto the limit: 190..200 becomes 180..180.
    m_bounds.left = std::clamp(m_bounds.left, -180.0, 180.0);
    m_bounds.right = std::clamp(m_bounds.right, -180.0, 180.0);
    m_bounds.top = std::clamp(m_bounds.top, -90.0, 90.0);
    m_bounds.bottom = std::clamp(m_bounds.bottom, -90.0, 90.0);
}

} // namespace EKC
