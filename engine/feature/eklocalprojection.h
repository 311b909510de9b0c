// EKLocalProjection: a sphere projection centred on a place, for work in metres.
#pragma once

#include "ekpoint.h"

struct PJconsts;

namespace EKC {

// Projects longitude/latitude in degrees on the engine's sphere (radius 6378137) to metres
// around a centre and back. Each thread uses its own PROJ context; the definitions are inline
// and need no PROJ data files.
class EKLocalProjection
{
public:
    enum Kind {
        // Lambert azimuthal equal-area: areas are true.
        EQUAL_AREA,
        // Azimuthal equidistant: distances from the centre are true.
        EQUIDISTANT
    };

    EKLocalProjection(Kind kind, double centreLongitude, double centreLatitude);
    ~EKLocalProjection();
    EKLocalProjection(const EKLocalProjection&) = delete;
    EKLocalProjection& operator=(const EKLocalProjection&) = delete;

    // False when PROJ refused the definition.
    bool IsValid() const { return m_pProjection != nullptr; }
    // False when the point cannot be projected.
    bool Forward(const EKPoint3d& lonLat, EKPoint2d& metres) const;
    bool Inverse(const EKPoint2d& metres, EKPoint2d& lonLat) const;

private:
    PJconsts* m_pProjection = nullptr;
};

} // namespace EKC
