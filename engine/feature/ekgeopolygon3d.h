// EKGeoPolygon3D: an area bounded by rings.
#pragma once

#include "ekgeopartsgeometry.h"

namespace EKC {

class EKGeoWater;

// A polygon (type 303): ring 0 is the exterior, further rings are holes; rings are closed.
class EKGeoPolygon3D : public EKGeoPartsGeometry
{
public:
    EKGeoPolygon3D() : EKGeoPartsGeometry(true) {}
    EKGeoPolygon3D(const EKGeoPolygon3D&) = default;
    ~EKGeoPolygon3D() override;

    int GetType() const override { return GEO_POLYGON; }
    EKGeometry* Clone() const override { return new EKGeoPolygon3D(*this); }

    // Square metres of ring 0 minus the other rings on the engine's sphere (radius 6378137);
    // 0 without a ring of three corners.
    double GetArea() const;


    // Gives water the rings and heights of this polygon; false when it has no ring of three
    // corners.
    bool ConvertToGeoWater(EKGeoWater& water) const;
};

} // namespace EKC
