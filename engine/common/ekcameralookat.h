// EKCameraLookAt: where a camera looks on the globe, as the camera interfaces hand it over.
#pragma once

namespace EKC {

// The looked-at point (longitude and latitude in degrees, altitude in metres), the distance of
// the eye from it (range) and the view angles (tilt and heading in degrees).
class EKCameraLookAt
{
public:
    double m_dLongitude = 0.0;
    double m_dLatitude = 0.0;
    double m_dAltitude = 0.0;
    double m_dRange = 0.0;
    double m_dTilt = 0.0;
    double m_dHeading = 0.0;
};

} // namespace EKC
