// EKGeoPolyline3D: a line of one or more parts.
#pragma once

#include "ekgeopartsgeometry.h"

namespace EKC {

// A polyline (type 302) of parts in longitude, latitude and height.
class EKGeoPolyline3D : public EKGeoPartsGeometry
{
public:
    EKGeoPolyline3D() : EKGeoPartsGeometry(false) {}
    EKGeoPolyline3D(const EKGeoPolyline3D&) = default;
    ~EKGeoPolyline3D() override;

    int GetType() const override { return GEO_POLYLINE; }
    EKGeometry* Clone() const override { return new EKGeoPolyline3D(*this); }

    // Great-circle length of every part on a sphere of the radius, heights ignored.
    double GetSphereLength(double radius) const;
    // Sum of the straight distances between consecutive points in space on a sphere of the
    // radius; heights count when withHeights is set.
    double GetSpaceLength(bool withHeights, double radius) const;
    // Replaces every part of three or more points by a smooth curve through all of its points
    // (centripetal Catmull-Rom, 8 x n segments between two points, n at most 1000); end
    // points stay.
    void SmoothToSpline(int n);

};

} // namespace EKC
