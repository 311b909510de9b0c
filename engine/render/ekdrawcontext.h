// EKDrawContext: what every feature drawing and picking step of one frame shares.
#pragma once

#include <cstdint>

#include "ekcamerarelative.h"
#include "ekmatrix4d.h"
#include "ekpoint.h"
#include "ekvec.h"

namespace EKC {

class EKFeature;
class EKGGrid;
class EKGraphicsDevice;
class EKSphereCamera;

// Captures the camera once (eye, view, projection, viewport size) so that placing, projecting
// and horizon tests cost a few multiplications. Vertices are drawn relative to a double origin
// inside an OriginScope (the camera-relative view of EKCameraRelative). A null device makes a
// context for picking.
class EKDrawContext
{
public:
    // Ground heights come from grid (null: the bare sphere) times the exaggeration.
    EKDrawContext(EKGraphicsDevice* device, EKSphereCamera* camera, EKGGrid* grid, double exaggeration);

    EKGraphicsDevice* GetDevice() const { return m_pDevice; }
    EKSphereCamera* GetCamera() const { return m_pCamera; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    const EKVec3d& GetEye() const { return m_vEye; }
    double GetEyeAltitude() const { return m_dEyeAltitude; }
    double GetExaggeration() const { return m_dExaggeration; }

    // Drawn ground height (exaggerated) above the sphere.
    double GetGroundHeight(double lon, double lat) const;
    // Height above the sphere of (lon, lat, z) under an altitude mode: 0 and 3 the ground
    // + 0.5 m, 1 the ground + z, 2 z.
    double PlaceHeight(double lon, double lat, double z, int altitudeMode) const;
    EKVec3d ToWorld(double lon, double lat, double z, int altitudeMode) const;
    // A measured point at its real height above the sphere, where the drawing shows it: the
    // height times the exaggeration, so a point measured on the ground lies on the drawn ground.
    EKVec3d ToWorldAtRealHeight(double lon, double lat, double height) const;

    // Widget pixel (x right, y down) of a world point and its distance from the eye; false
    // when the point lies behind the eye.
    bool ToScreen(const EKVec3d& world, EKPoint2d& pixel) const;
    // True when the globe hides the point from the eye.
    bool IsBehindHorizon(const EKVec3d& world) const;
    // The pick ray through a widget pixel (y down): start at the near plane, unit direction.
    bool GetRay(const EKPoint2i& pixel, EKVec3d& origin, EKVec3d& direction) const;

    EKMatrix4d ViewFor(const EKVec3d& origin) const { return m_Relative.ViewFor(origin); }
    // Draws vertices given relative to origin while it lives; the view goes back after.
    class OriginScope : public EKCameraRelative::Scope
    {
    public:
        OriginScope(const EKDrawContext& context, const EKVec3d& origin) : Scope(context.m_Relative, origin) {}
    };

    // Picking walks the features as a frame does without drawing them.
    bool IsCollectOnly() const { return m_bCollectOnly; }
    void SetCollectOnly(bool collect) { m_bCollectOnly = collect; }

    // The feature under the mouse when hover highlighting is on; null otherwise.
    EKFeature* GetHoverFeature() const { return m_pHover; }
    void SetHoverFeature(EKFeature* feature) { m_pHover = feature; }

private:
    EKGraphicsDevice* m_pDevice;
    EKSphereCamera* m_pCamera;
    EKGGrid* m_pGrid;
    double m_dExaggeration;
    int m_nWidth = 0;
    int m_nHeight = 0;
    EKVec3d m_vEye;
    double m_dEyeAltitude = 0.0;
    EKCameraRelative m_Relative;
    EKMatrix4d m_matViewProjection;
    EKFeature* m_pHover = nullptr;
    bool m_bCollectOnly = false;
};

} // namespace EKC
