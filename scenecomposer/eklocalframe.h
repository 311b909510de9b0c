// EKLocalFrame: metres east and north in the plane tangent to the globe at a projected point.
#pragma once

#include "ekmatrix4d.h"
#include "ekpoint.h"
#include "ekvec.h"

namespace EKC {

class EKGeoModel;

// The frame at a position of the current projection of EKProjManager, its origin that far
// from the globe's centre.
class EKLocalFrame
{
public:
    EKLocalFrame(const EKPoint2d& projected, double originRadius);

    // Turns the x and y of every vertex, a projected position less offset with its height
    // above the radius lift, into the frame; answers false (extents untouched) without vertices,
    // else the new x/y extents.
    bool Place(EKGeoModel& model, const EKPoint2d& offset, double lift, EKVec3d& lo, EKVec3d& hi) const;

private:
    EKMatrix4d m_rotation;
    EKVec3d m_origin;
};

} // namespace EKC
