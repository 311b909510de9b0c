// EKGeoMultiGeometry: several geometries that form one.
#pragma once

#include <memory>
#include <vector>

#include "ekgeometry.h"

namespace EKC {

// A multi-geometry (type 1): owns its member geometries, in the order they were added.
class EKGeoMultiGeometry : public EKGeometry
{
public:
    EKGeoMultiGeometry();
    EKGeoMultiGeometry(const EKGeoMultiGeometry& other);
    ~EKGeoMultiGeometry() override;

    int GetType() const override { return GEO_MULTI; }
    EKGeometry* Clone() const override { return new EKGeoMultiGeometry(*this); }

    // Adopts a member (null is ignored).
    void Add(EKGeometry* geometry);
    int GetCount() const { return static_cast<int>(m_members.size()); }
    // Member i; null when out of range.
    EKGeometry* GetGeometry(int i) const;

    // 303 when every member is a polygon, 302 when every member is a polyline (members that
    // are multi-geometries count by their own members), otherwise 0.
    int CheckSameGeoType() const;

protected:
    void MergeCoordinates(EKGeoBBox& box) const override;
    void Translate(double dx, double dy, double dz) override;

private:
    std::vector<std::unique_ptr<EKGeometry>> m_members;
};

} // namespace EKC
