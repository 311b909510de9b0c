// EKCameraSphereSetting: flight speeds of the sphere camera.
#pragma once

namespace EKC {

// Speeds in metres per second (the rotate speed in degrees per second).
class EKCameraSphereSetting
{
public:
    void SetFlyToPointSpeed(double speed) { m_dFlyToPointSpeed = speed > 0.0 ? speed : m_dFlyToPointSpeed; }
    double GetFlyToPointSpeed() const { return m_dFlyToPointSpeed; }
    void SetFlyAlongLineSpeed(double speed) { m_dFlyAlongLineSpeed = speed; }
    double GetFlyAlongLineSpeed() const { return m_dFlyAlongLineSpeed; }
    void SetFlyAlongLineRotateSpeed(double speed) { m_dFlyAlongLineRotateSpeed = speed; }
    double GetFlyAlongLineRotateSpeed() const { return m_dFlyAlongLineRotateSpeed; }

private:
    double m_dFlyToPointSpeed = 100000.0;
    double m_dFlyAlongLineSpeed = 100.0;
    double m_dFlyAlongLineRotateSpeed = 10.0;
};

} // namespace EKC
