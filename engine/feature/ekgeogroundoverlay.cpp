/*
 * Derives the overlay's position and bounds from its data rectangle and the single altitude held
 * by the base. SetPosition in the base subtracts GetPosition and calls Translate, so both must use
 * the same centre and altitude.
 */
#include "ekgeogroundoverlay.h"

namespace EKC {

EKGeoGroundOverlay::~EKGeoGroundOverlay() = default;

EKPoint3d EKGeoGroundOverlay::GetPosition() const
{
    const EKPoint2d centre = m_dataRect.CenterPoint();
    return EKPoint3d(centre.x, centre.y, GetAltitude());
}

void EKGeoGroundOverlay::MergeCoordinates(EKGeoBBox& box) const
{
    // An empty rectangle adds nothing, which lets GetGeoBounds fall back to the stored box.
    if (!m_dataRect.IsEmpty()) {
        box.Merge(EKPoint3d(m_dataRect.left, m_dataRect.bottom, GetAltitude()));
        box.Merge(EKPoint3d(m_dataRect.right, m_dataRect.top, GetAltitude()));
    }
}

void EKGeoGroundOverlay::Translate(double dx, double dy, double dz)
{
    m_dataRect.SetRect(m_dataRect.left + dx, m_dataRect.top + dy, m_dataRect.right + dx, m_dataRect.bottom + dy);
    SetAltitude(GetAltitude() + dz);
}

} // namespace EKC
