// EKGeoWater: a water surface drawn over a polygon.
#pragma once

#include "ekgeopolygon3d.h"

namespace EKC {

// A water surface (type 307): the polygon's rings at the geometry's altitude, drawn with the
// extrude style and animated once played.
class EKGeoWater : public EKGeoPolygon3D
{
public:
    EKGeoWater() = default;
    EKGeoWater(const EKGeoWater&) = default;
    ~EKGeoWater() override;

    int GetType() const override { return GEO_WATER; }
    EKGeometry* Clone() const override { return new EKGeoWater(*this); }

    // Starts the wave animation.
    void Play() { m_bPlaying = true; }
    bool IsPlaying() const { return m_bPlaying; }

    // Strength of the waves.
    float m_fWaterParam = 0.0f;

private:
    bool m_bPlaying = false;
};

} // namespace EKC
