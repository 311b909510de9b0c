// Rectangles over which the terrain sampling dialogs work.
#pragma once

#include "ekgeopolygon3d.h"

#include <cmath>

namespace RegionShapes {

constexpr double kRadius = 6378137.0;
constexpr double kDegree = 3.14159265358979323846 / 180.0;

// A closed rectangle; the caller owns it.
inline EKC::EKGeoPolygon3D* Rectangle(double west, double south, double east, double north)
{
    const EKC::EKPoint3d points[] = {
        {west, south, 0.0}, {east, south, 0.0}, {east, north, 0.0}, {west, north, 0.0}, {west, south, 0.0}};
    auto* polygon = new EKC::EKGeoPolygon3D();
    polygon->Make(points, 5);
    return polygon;
}

// A rectangle at the equator whose top edge and west edge are chords of those lengths.
inline EKC::EKGeoPolygon3D* RectangleOfChords(double width, double height)
{
    const double north = 2.0 * std::asin(height / (2.0 * kRadius)) / kDegree;
    const double east = 2.0 * std::asin(width / (2.0 * kRadius * std::cos(north * kDegree))) / kDegree;
    return Rectangle(0.0, 0.0, east, north);
}

} // namespace RegionShapes
