/*
 * Turns a point into a round polygon through EKGeoBuffer, passing the radius as the distance
 * unhalved, unlike the width of a line's buffer.
 */
#include "ekgeopoint3d.h"

#include "ekgeobuffer.h"
#include "ekgeopolygon3d.h"

namespace EKC {

EKGeoPoint3D::~EKGeoPoint3D() = default;

EKGeoPolygon3D* EKGeoPoint3D::CreateBuffer(double radius, double arcAngle, bool keepHeights) const
{
    EKGeoBuffer::Options options;
    options.distance = radius;
    options.roundCaps = true;
    options.roundJoins = true;
    options.arcAngle = arcAngle;
    options.keepHeights = keepHeights;
    return EKGeoBuffer::Create(*this, options);
}

EKGeoMarker::~EKGeoMarker() = default;

} // namespace EKC
