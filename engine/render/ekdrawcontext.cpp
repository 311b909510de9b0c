/*
 * Converts geographic positions to world points and world points to widget pixels, using the eye,
 * matrix and viewport size read once in the constructor. Placing goes through PlaceHeight, which
 * adds the exaggerated ground where the altitude mode asks for it. GetRay goes the other way and
 * asks the camera again, so the camera must outlive the context and hold still while it is in use.
 */
#include "ekdrawcontext.h"

#include <cmath>

#include "ekggrid.h"
#include "ekgraphicsdevice.h"
#include "ekmath.h"
#include "ekspherecamera.h"
#include "ekviewport.h"

namespace EKC {

EKDrawContext::EKDrawContext(EKGraphicsDevice* device, EKSphereCamera* camera, EKGGrid* grid, double exaggeration)
    : m_pDevice(device), m_pCamera(camera), m_pGrid(grid), m_dExaggeration(exaggeration)
{
    // Without a camera the viewport size stays 0 and GetRay fails, but ground heights still work.
    if (!camera)
        return;
    if (EKViewport* viewport = camera->GetViewport()) {
        m_nWidth = viewport->GetActualWidth();
        m_nHeight = viewport->GetActualHeight();
    }
    m_Relative.Begin(device, *camera);
    m_vEye = m_Relative.GetEye();
    m_dEyeAltitude = camera->GetAltitude();
    m_matViewProjection = camera->GetViewMatrix() * camera->GetProjectionMatrix();
}

double EKDrawContext::GetGroundHeight(double lon, double lat) const
{
    return m_pGrid ? m_pGrid->GetHeight(lon, lat) * m_dExaggeration : 0.0;
}

double EKDrawContext::PlaceHeight(double lon, double lat, double z, int altitudeMode) const
{
    // Only the ground is exaggerated, not z. With a grid height of 100, exaggeration 2 and z = 10,
    // mode 1 gives 210, mode 2 gives 10 and mode 0 gives 200.5.
    switch (altitudeMode) {
    case 1: return GetGroundHeight(lon, lat) + z;
    case 2: return z;
    default: return GetGroundHeight(lon, lat) + 0.5;
    }
}

EKVec3d EKDrawContext::ToWorld(double lon, double lat, double z, int altitudeMode) const
{
    return EKMath::SphericalToCartesianD(lon, lat, EKSphereCamera::EARTH_RADIUS + PlaceHeight(lon, lat, z, altitudeMode));
}

EKVec3d EKDrawContext::ToWorldAtRealHeight(double lon, double lat, double height) const
{
    return EKMath::SphericalToCartesianD(lon, lat, EKSphereCamera::EARTH_RADIUS + height * m_dExaggeration);
}

bool EKDrawContext::ToScreen(const EKVec3d& world, EKPoint2d& pixel) const
{
    const EKMatrix4d& m = m_matViewProjection;
    const double cx = world.x * m[0][0] + world.y * m[1][0] + world.z * m[2][0] + m[3][0];
    const double cy = world.x * m[0][1] + world.y * m[1][1] + world.z * m[2][1] + m[3][1];
    const double cw = world.x * m[0][3] + world.y * m[1][3] + world.z * m[2][3] + m[3][3];
    // Rejecting w near or below zero also keeps the divisions below from blowing up or mirroring
    // points behind the eye.
    if (cw <= 1e-9)
        return false;
    pixel.x = (cx / cw + 1.0) * 0.5 * m_nWidth;
    // Flips y: a normalised y of 1 lands on pixel row 0, and -1 on m_nHeight.
    pixel.y = m_nHeight - (cy / cw + 1.0) * 0.5 * m_nHeight;
    return true;
}

bool EKDrawContext::IsBehindHorizon(const EKVec3d& world) const
{
    // The segment from the eye to the point enters a sphere a little below the ground.
    const double radius = EKSphereCamera::EARTH_RADIUS - 50.0;
    const EKVec3d d = world - m_vEye;
    const double a = d.DotProduct(d);
    const double b = 2.0 * m_vEye.DotProduct(d);
    const double c = m_vEye.DotProduct(m_vEye) - radius * radius;
    const double disc = b * b - 4.0 * a * c;
    // a is 0 when the point is the eye itself; without two real roots the line misses or just
    // touches the sphere.
    if (a == 0.0 || disc <= 0.0)
        return false;
    // The smaller root is where the line enters the sphere. A value of 1 or more means the point
    // comes before the entry, so it is visible; the 50 m margin keeps points at sphere level from
    // hiding themselves.
    const double t = (-b - std::sqrt(disc)) / (2.0 * a);
    return t > 0.0 && t < 1.0;
}

bool EKDrawContext::GetRay(const EKPoint2i& pixel, EKVec3d& origin, EKVec3d& direction) const
{
    if (!m_pCamera || !m_pCamera->GetViewport())
        return false;
    EKVec3d nearPoint, farPoint;
    m_pCamera->GetRay(m_pCamera->GetViewport()->WindowToGLCoord(pixel), nearPoint, farPoint);
    direction = farPoint - nearPoint;
    const double length = direction.Length();
    if (length == 0.0)
        return false;
    direction = direction / length;
    origin = nearPoint;
    return true;
}

} // namespace EKC
