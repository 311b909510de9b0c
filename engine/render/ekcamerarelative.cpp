/*
 * Splits the camera's view into eye and rotation once, then builds and pushes a view matrix per
 * origin.
 */
#include "ekcamerarelative.h"

#include "ekcamera.h"
#include "ekgraphicsdevice.h"

namespace EKC {

void EKCameraRelative::Begin(EKGraphicsDevice* device, EKCamera& camera)
{
    m_pDevice = device;
    const EKMatrix4d& view = camera.GetViewMatrix();
    m_matRotation = view;
    // With row vectors the translation sits in row 3.
    m_matRotation[3][0] = m_matRotation[3][1] = m_matRotation[3][2] = 0.0;
    // A rigid view maps the eye to 0: eye = -t x R^T.
    const EKVec3d t(view[3][0], view[3][1], view[3][2]);
    for (int i = 0; i < 3; ++i)
        m_vEye[i] = -(t.x * view[i][0] + t.y * view[i][1] + t.z * view[i][2]);
}

EKMatrix4d EKCameraRelative::ViewFor(const EKVec3d& origin) const
{
    // An eye at x = 1000000 and an origin at 1000002 leave a translation of 2.
    return EKMatrix4d::Translation(origin - m_vEye) * m_matRotation;
}

void EKCameraRelative::Push(const EKVec3d& origin) const
{
    // Push and Pop test the same device, so they stay paired without one.
    if (m_pDevice)
        m_pDevice->PushViewMatrix(ViewFor(origin));
}

void EKCameraRelative::Pop() const
{
    if (m_pDevice)
        m_pDevice->PopViewMatrix();
}

} // namespace EKC
