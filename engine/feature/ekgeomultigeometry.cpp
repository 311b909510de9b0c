/*
 * Owns child geometries through unique_ptr, so a copy has to be built child by child with Clone.
 * Bounds and translation are likewise passed down to each child through the base class's helpers,
 * so collections can nest.
 */
#include "ekgeomultigeometry.h"

namespace EKC {

EKGeoMultiGeometry::EKGeoMultiGeometry() = default;

EKGeoMultiGeometry::EKGeoMultiGeometry(const EKGeoMultiGeometry& other) : EKGeometry(other)
{
    m_members.reserve(other.m_members.size());
    for (const std::unique_ptr<EKGeometry>& member : other.m_members) {
        m_members.emplace_back(member->Clone());
    }
}

EKGeoMultiGeometry::~EKGeoMultiGeometry() = default;

void EKGeoMultiGeometry::Add(EKGeometry* geometry)
{
    // Dropping null here is what lets the loops below dereference members unchecked.
    if (geometry != nullptr) {
        m_members.emplace_back(geometry);
    }
}

EKGeometry* EKGeoMultiGeometry::GetGeometry(int i) const
{
    return i >= 0 && i < GetCount() ? m_members[size_t(i)].get() : nullptr;
}

int EKGeoMultiGeometry::CheckSameGeoType() const
{
    int common = 0;
    for (const std::unique_ptr<EKGeometry>& member : m_members) {
        int type = member->GetType();
        if (type == GEO_MULTI) {
            type = static_cast<const EKGeoMultiGeometry&>(*member).CheckSameGeoType();
        }
        // A common of 0 means no type is fixed yet. A polygon followed by a polyline gives 0, and
        // so does an empty nested collection, since it reports 0 itself.
        if ((type != GEO_POLYGON && type != GEO_POLYLINE) || (common != 0 && type != common)) {
            return 0;
        }
        common = type;
    }
    return common;
}

void EKGeoMultiGeometry::MergeCoordinates(EKGeoBBox& box) const
{
    for (const std::unique_ptr<EKGeometry>& member : m_members) {
        MergeCoordinatesOf(*member, box);
    }
}

void EKGeoMultiGeometry::Translate(double dx, double dy, double dz)
{
    for (const std::unique_ptr<EKGeometry>& member : m_members) {
        TranslateOf(*member, dx, dy, dz);
    }
}

} // namespace EKC
