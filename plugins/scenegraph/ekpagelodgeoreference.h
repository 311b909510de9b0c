// EKPageLODGeoReference: moves projected tile coordinates into the local frame of the origin.
#pragma once

#include "ekmatrix4d.h"
#include "ekvec.h"

namespace EKC {

class EKFeaturePageLODNode;

// Tiles of a projected layer hold coordinates relative to the layer's metadata origin. Each
// point goes through the inverse projection onto a sphere of radius 6378137 m plus its height,
// then into the frame (east, north, up) of the origin: (P − O) × R⁻¹ with O the origin on the
// sphere and R = RotationXYZ(−lat0, lon0, 0). Converts through the layer's projection id, so
// other threads' current projection does not matter.
class EKPageLODGeoReference
{
public:
    static constexpr double kSphereRadius = 6378137.0;

    // Active when flag is 0 and the node's model has a projection id above 0 (which then
    // becomes the projection manager's current one).
    EKPageLODGeoReference(const EKFeaturePageLODNode* node, unsigned char flag);

    bool IsActive() const { return m_bActive; }
    // The point (x, y relative to the origin, z its height) in the local frame.
    EKVec3d ToLocal(double x, double y, double z) const;

private:
    bool m_bActive = false;
    int m_nProjectID = 0;
    EKVec3d m_vMetaOrg;
    EKVec3d m_vSphereOrigin;
    EKMatrix4d m_InverseRotation;
};

} // namespace EKC
