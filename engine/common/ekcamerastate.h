// EKCameraState: where the globe camera is and how it looks, as views and fly routes store it.
#pragma once

#include <cstdint>

namespace EKC {

// A camera pose on the globe: the looked-at point (degrees, metres), the view distance
// ("view height"), tilt and heading (degrees) and the altitude mode (0 clamped to ground,
// 1 relative to ground, 2 absolute).
class EKCameraState
{
public:
    double m_dLongitude = 0.0;
    double m_dLatitude = 0.0;
    double m_dAltitude = 0.0;
    double m_dDistance = 1000.0;
    double m_dTilt = 0.0;
    double m_dHeading = 0.0;
    int32_t m_nAltitudeMode = 2;

    EKCameraState() = default;
    EKCameraState(const EKCameraState&) = default;
    EKCameraState& operator=(const EKCameraState&) = default;
    virtual ~EKCameraState();

    bool operator==(const EKCameraState& o) const
    {
        return m_dLongitude == o.m_dLongitude && m_dLatitude == o.m_dLatitude && m_dAltitude == o.m_dAltitude &&
               m_dDistance == o.m_dDistance && m_dTilt == o.m_dTilt && m_dHeading == o.m_dHeading &&
               m_nAltitudeMode == o.m_nAltitudeMode;
    }
    bool operator!=(const EKCameraState& o) const { return !(*this == o); }
};

} // namespace EKC
