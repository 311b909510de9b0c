// EKGeoGroundOverlay: a picture laid over a rectangle of the ground.
#pragma once

#include "ekgeometry.h"

namespace EKC {

// A ground overlay (type 306): image path, data rectangle (west, north, east, south in
// degrees), rotation in degrees, opacity 0..1, and the altitude and altitude mode of the
// geometry.
class EKGeoGroundOverlay : public EKGeometry
{
public:
    EKGeoGroundOverlay() = default;
    EKGeoGroundOverlay(const EKGeoGroundOverlay&) = default;
    ~EKGeoGroundOverlay() override;

    int GetType() const override { return GEO_GROUND_OVERLAY; }
    EKGeometry* Clone() const override { return new EKGeoGroundOverlay(*this); }

    const EKRect2d& GetDataRect() const { return m_dataRect; }
    void SetDataRect(const EKRect2d& rect) { m_dataRect = rect; }
    double GetRotationValue() const { return m_dRotation; }
    void SetRotationValue(double degrees) { m_dRotation = degrees; }
    const EKString& GetImagePath() const { return m_strImagePath; }
    void SetImagePath(const EKString& path) { m_strImagePath = path; }
    float GetOpaque() const { return m_fOpaque; }
    void SetOpaque(float opaque) { m_fOpaque = opaque; }

    // The rectangle's centre at the altitude.
    EKPoint3d GetPosition() const override;

protected:
    void MergeCoordinates(EKGeoBBox& box) const override;
    void Translate(double dx, double dy, double dz) override;

private:
    EKRect2d m_dataRect;
    double m_dRotation = 0.0;
    EKString m_strImagePath;
    float m_fOpaque = 1.0f;
};

} // namespace EKC
