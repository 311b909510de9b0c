// EKCameraRelative: view matrices for geometry stored as float offsets from a double origin.
#pragma once

#include "ekmatrix4d.h"
#include "ekvec.h"

namespace EKC {

class EKCamera;
class EKGraphicsDevice;

// Float vertices far from the world origin lose centimetres; kept relative to a nearby double
// origin they stay exact. Per draw the device gets translation(origin - eye) x the view's
// rotation, computed in double (row vectors), so the large numbers cancel before anything
// reaches the GPU. Set up once per frame from the camera; used on the GUI thread.
class EKCameraRelative
{
public:
    // Takes the eye and the rotation part of the camera's full view matrix.
    void Begin(EKGraphicsDevice* device, EKCamera& camera);

    // The view matrix that draws vertices given relative to origin.
    EKMatrix4d ViewFor(const EKVec3d& origin) const;
    // PushViewMatrix(ViewFor(origin)) / PopViewMatrix on the device of Begin.
    void Push(const EKVec3d& origin) const;
    void Pop() const;

    const EKVec3d& GetEye() const { return m_vEye; }
    EKGraphicsDevice* GetDevice() const { return m_pDevice; }

    // Pushes on construction and pops on destruction.
    class Scope
    {
    public:
        Scope(const EKCameraRelative& relative, const EKVec3d& origin) : m_Relative(relative)
        {
            m_Relative.Push(origin);
        }
        ~Scope() { m_Relative.Pop(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        const EKCameraRelative& m_Relative;
    };

private:
    EKGraphicsDevice* m_pDevice = nullptr;
    EKVec3d m_vEye;
    EKMatrix4d m_matRotation = EKMatrix4d::IDENTITY;
};

} // namespace EKC
