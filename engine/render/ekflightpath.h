// EKFlightPath: a polyline on the globe as a camera flies it, by distance travelled.
#pragma once

#include <vector>

#include "ekpoint.h"

namespace EKC {

// Points are longitude°, latitude° and height in metres; segments follow the great circle on
// the 6378137 m sphere and heights run linearly along them. Repeated points are dropped, so
// every segment has a direction.
class EKFlightPath
{
public:
    explicit EKFlightPath(const std::vector<EKPoint3d>& points);

    // Fewer than two distinct points: there is nothing to fly.
    bool IsEmpty() const { return m_Points.size() < 2; }
    // Horizontal length in metres.
    double GetLength() const { return m_Along.empty() ? 0.0 : m_Along.back(); }
    int GetSegmentCount() const { return m_Points.size() < 2 ? 0 : (int)m_Points.size() - 1; }
    // The segment a distance lies on; a vertex belongs to the segment it starts.
    int GetSegmentAt(double distance) const;
    // Distance from the start to the end of the segment.
    double GetSegmentEnd(int segment) const { return m_Along[segment + 1]; }
    EKPoint3d GetPointAt(double distance) const;
    // Heading (° clockwise from north) of the path at a distance.
    double GetHeadingAt(double distance) const;

    // The point a fraction t of the way from a to b along their great circle (heights ignored).
    static void Interpolate(double lon1, double lat1, double lon2, double lat2, double t, double& lon, double& lat);
    // The initial great-circle heading from the first point to the second, 0-360°.
    static double Bearing(double lon1, double lat1, double lon2, double lat2);

private:
    std::vector<EKPoint3d> m_Points;
    std::vector<double> m_Along;
};

} // namespace EKC
