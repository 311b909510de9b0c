/*
 * Computes a polygon's area and hands its rings to a water geometry. For the area, every usable
 * ring goes through one equal-area projection centred on the polygon's bounds, and the holes are
 * then subtracted from ring 0.
 */
#include "ekgeopolygon3d.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ekgeowater.h"
#include "eklocalprojection.h"

namespace EKC {

namespace {

// Unsigned plane area of a closed ring projected to metres; -1 when a point fails.
double RingArea(const EKPoint3d* points, int count, const EKLocalProjection& projection)
{
    std::vector<EKPoint2d> plane(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (!projection.Forward(points[i], plane[size_t(i)])) {
            return -1.0;
        }
    }
    double twiceArea = 0.0;
    // Sums trapezoids under the edges, each counted twice. A square with side 2 sums to 8 in size,
    // so the result is 4; fabs makes the ring's direction irrelevant.
    for (size_t i = 0, j = plane.size() - 1; i < plane.size(); j = i++) {
        twiceArea += (plane[j].x - plane[i].x) * (plane[j].y + plane[i].y);
    }
    return std::fabs(twiceArea) / 2.0;
}

} // namespace

EKGeoPolygon3D::~EKGeoPolygon3D() = default;

double EKGeoPolygon3D::GetArea() const
{
    // Three corners and the closing point.
    if (GetSubPntCount(0) < 4) {
        return 0.0;
    }
    const EKPoint2d centre = GetGeoBounds().CenterPoint();
    const EKLocalProjection projection(EKLocalProjection::EQUAL_AREA, centre.x, centre.y);
    double area = RingArea(GetPoints(0), GetSubPntCount(0), projection);
    if (area < 0.0) {
        return 0.0;
    }
    for (int ring = 1; ring < GetSubCount(); ++ring) {
        if (GetSubPntCount(ring) >= 4) {
            // A hole that fails to project returns -1 and counts as 0; subtracting it directly
            // would add a square metre.
            area -= std::max(0.0, RingArea(GetPoints(ring), GetSubPntCount(ring), projection));
        }
    }
    return std::max(0.0, area);
}

bool EKGeoPolygon3D::ConvertToGeoWater(EKGeoWater& water) const
{
    if (GetSubPntCount(0) < 4) {
        return false;
    }
    water.SetParts(GetParts());
    return true;
}

} // namespace EKC
