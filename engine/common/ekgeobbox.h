// EKGeoBBox: a map extent (EKRect2d) with a height range, empty until it is given values.
#pragma once

#include "ekpoint.h"
#include "ekrect.h"

namespace EKC {

// The extent of data in its own coordinates or in degrees: a rectangle (left west, top north,
// right east, bottom south) and the lowest and highest height.
class EKGeoBBox
{
public:
    EKGeoBBox() = default;
    EKGeoBBox(const EKRect2d& bounds, double minZ, double maxZ) : m_bounds(bounds), m_dMinZ(minZ), m_dMaxZ(maxZ), m_bEmpty(false) {}

    // Unlike an EKRect2d, a box holding a single point is not empty.
    bool IsEmpty() const { return m_bEmpty; }
    void SetEmpty();

    void SetValue(double west, double east, double south, double north, double minZ, double maxZ);
    const EKRect2d& GetGeoBounds() const { return m_bounds; }
    // Sets the rectangle and keeps the height range.
    void SetGeoBounds(const EKRect2d& bounds);
    double GetMinZ() const { return m_dMinZ; }
    double GetMaxZ() const { return m_dMaxZ; }
    void SetMinZ(double z) { m_dMinZ = z; }
    void SetMaxZ(double z) { m_dMaxZ = z; }

    // Widens the box to hold the other box or the point; an empty box takes the operand.
    void Merge(const EKGeoBBox& other);
    void Merge(const EKPoint3d& point);

    // Clamps every edge into longitude −180..180 and latitude −90..90.
    void ClampToLatLonRange();

    bool operator==(const EKGeoBBox& o) const
    {
        return m_bEmpty == o.m_bEmpty && m_bounds == o.m_bounds && m_dMinZ == o.m_dMinZ && m_dMaxZ == o.m_dMaxZ;
    }
    bool operator!=(const EKGeoBBox& o) const { return !(*this == o); }

private:
    EKRect2d m_bounds;
    double m_dMinZ = 0.0;
    double m_dMaxZ = 0.0;
    bool m_bEmpty = true;
};

} // namespace EKC
