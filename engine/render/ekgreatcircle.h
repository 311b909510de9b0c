// EKGreatCircle: geographic polylines split along their great circles.
#pragma once

#include <cstdint>
#include <vector>

#include "ekpoint.h"

namespace EKC {

// Lines between geographic points follow the great circle, so that long segments bend with the
// globe instead of cutting under it.
class EKGreatCircle
{
public:
    // Appends the points of the polyline (longitude°, latitude°, height) to out with every
    // segment split into equal pieces of at most maxStep degrees of arc; the given points are
    // kept, heights run linearly, and longitudes are unwrapped so consecutive points never jump
    // by more than 180°. A non-positive step splits nothing. kept, when given, receives the index
    // in out of each given point.
    static void Densify(const EKPoint3d* points, int count, double maxStep, std::vector<EKPoint3d>& out,
                        std::vector<uint32_t>* kept = nullptr);
};

} // namespace EKC
