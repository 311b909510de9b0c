/*
 * Places an entity's box, given in metres, around its geographic position. Both public results
 * take the same path: PlaceBoxPoint moves a point relative to the anchor, scales it and adds the
 * offset, then ToGeographic turns the metres into degrees.
 */
#include "ekgeoentity.h"

#include <cmath>

namespace EKC {

namespace {

constexpr double kEarthRadius = 6378137.0;
constexpr double kDegreesPerRadian = 57.29577951308232;

} // namespace

EKGeoEntity::~EKGeoEntity() = default;

EKPoint3d EKGeoEntity::PlaceBoxPoint(const EKPoint3d& boxPoint) const
{
    const EKBBox& box = GetBBox();
    EKPoint3d anchor;
    if (!box.IsEmpty()) {
        const EKVec3d centre = box.GetCenter();
        double z = box.GetMinimum().z;
        if (m_nAlign == ALIGN_CENTER) {
            z = centre.z;
        } else if (m_nAlign == ALIGN_TOP_CENTER) {
            z = box.GetMaximum().z;
        }
        anchor.SetValue(centre.x, centre.y, z);
    }
    // Scaling happens about the anchor, which therefore stays in place. For z from 0 to 10, scale
    // 2 and ALIGN_CENTER, the top becomes (10 - 5) * 2 = 10 and the bottom -10.
    const EKPoint3d relative = boxPoint - anchor;
    EKPoint3d placed(relative.x * m_scale.x, relative.y * m_scale.y, relative.z * m_scale.z);
    if (m_bOffsetUsed) {
        placed += m_offsetMeters;
    }
    return placed;
}

EKPoint3d EKGeoEntity::ToGeographic(const EKPoint3d& metres, double radius) const
{
    const double cosLatitude = std::cos(m_position.y / kDegreesPerRadian);
    // Near a pole east-west metres have no longitude span worth keeping.
    const double east = std::fabs(cosLatitude) > 1e-12 ? metres.x / (radius * cosLatitude) : 0.0;
    // With kEarthRadius, about 111319.5 metres north add one degree of latitude; at latitude 60
    // the same distance east adds two of longitude.
    return EKPoint3d(m_position.x + east * kDegreesPerRadian, m_position.y + metres.y / radius * kDegreesPerRadian,
                     m_position.z + metres.z);
}

EKPoint3d EKGeoEntity::ComputeBottomCenterPos(double radius) const
{
    const EKBBox& box = GetBBox();
    EKPoint3d bottomCentre;
    if (!box.IsEmpty()) {
        const EKVec3d centre = box.GetCenter();
        bottomCentre.SetValue(centre.x, centre.y, box.GetMinimum().z);
    }
    return ToGeographic(PlaceBoxPoint(bottomCentre), radius);
}

void EKGeoEntity::MergeCoordinates(EKGeoBBox& box) const
{
    const EKBBox& own = GetBBox();
    if (own.IsEmpty()) {
        // An empty box still contributes one point, the position plus any offset in use.
        box.Merge(ToGeographic(PlaceBoxPoint(EKPoint3d()), kEarthRadius));
        return;
    }
    for (const EKVec3d& corner : own.GetCorners()) {
        box.Merge(ToGeographic(PlaceBoxPoint(EKPoint3d(corner.x, corner.y, corner.z)), kEarthRadius));
    }
}

} // namespace EKC
