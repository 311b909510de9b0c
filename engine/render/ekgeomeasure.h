// EKGeoMeasure: lengths of geographic point lists on the globe's sphere and over the terrain.
#pragma once

#include "ekpoint.h"
#include "ekvec.h"

namespace EKC {

class EKGGrid;

// Points are (longitude°, latitude°, height above the sphere in metres); the sphere has the
// globe's radius 6378137 m.
class EKGeoMeasure
{
public:
    static EKVec3d ToWorld(const EKPoint3d& geo);
    static EKPoint3d ToGeo(const EKVec3d& world);
    // The point at fraction t of the great circle from a to b; height runs linearly.
    static EKPoint3d Interpolate(const EKPoint3d& a, const EKPoint3d& b, double t);
    // The point distance metres from a along the great circle leaving at azimuth degrees
    // (clockwise from north); a's height.
    static EKPoint3d Destination(const EKPoint3d& a, double azimuth, double distance);
    // Great-circle distance, heights ignored.
    static double Horizontal(const EKPoint3d& a, const EKPoint3d& b);

    // Sum of the straight distances between consecutive points in space.
    static double SpatialLength(const EKPoint3d* points, int count);
    // Sum of the great-circle distances (heights ignored).
    static double ProjectedLength(const EKPoint3d* points, int count);
    // Length along the terrain: each span is cut into pieces no longer than step metres and
    // at least minPieces of them, and the straight distances between the terrain points summed.
    static double GroundLength(const EKPoint3d* points, int count, EKGGrid& grid, double step, int minPieces);
};

} // namespace EKC
