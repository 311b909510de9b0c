// EKPolygonTriangulator: triangles covering a plane polygon with holes.
#pragma once

#include <cstdint>
#include <vector>

#include "ekpoint.h"

namespace EKC {

// Ear clipping after the holes are bridged into the outer ring; an ear test looks only at the
// vertices near the ear along a z-order curve, so large rings take about n log n. Works on any
// winding; rings may repeat their first point at the end. Degenerate input (collinear or
// self-touching rings) still ends with the triangles found so far instead of looping.
class EKPolygonTriangulator
{
public:
    // rings[0] is the outer ring, the others holes. Vertices are numbered through the rings in
    // order (a repeated closing point still counts, it is just never used); triangles receives
    // three numbers per triangle, counter-clockwise. False when no triangle came out.
    static bool Triangulate(const std::vector<std::vector<EKPoint2d>>& rings, std::vector<uint32_t>& triangles);
};

} // namespace EKC
