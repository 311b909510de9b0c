// EKSkeletonAnimationRenderer: a skinned model whose bones move with its animations.
#pragma once

#include <cstdint>
#include <memory>

#include "ekarray.h"
#include "ekpoint.h"
#include "ekrenderer.h"

namespace EKC {

class EKAnimation;
class EKBone;
class EKMatrix4d;

// Each frame (Update, called by Draw): every linked target is reset, every channel of every
// animation is evaluated at t = seconds since setAnimations, looped over the animation's
// earliest start to latest end, with weight 1 and priority 0; then the bone matrices are
// composed from the root down. Bones' render elements are drawn placed like a model: bone
// matrix × scale × rotations about x, y, z (degrees) × the east-north-up frame of the position.
class EKSkeletonAnimationRenderer : public EKRenderer
{
public:
    EKSkeletonAnimationRenderer();
    ~EKSkeletonAnimationRenderer() override;

    // The animations to play (the animation manager owns them); restarts the clock.
    void setAnimations(const EKArray<EKAnimation*>& animations);
    const EKArray<EKAnimation*>& getAnimations() const { return m_Animations; }

    // Longitude, latitude (degrees) and height (metres, by the altitude mode).
    void SetPosition(const EKPoint3d& position) { m_Position = position; }
    const EKPoint3d& GetPosition() const { return m_Position; }
    void SetAltitudeMode(int mode) { m_nAltitudeMode = mode; }
    int GetAltitudeMode() const { return m_nAltitudeMode; }
    void SetScale(const EKPoint3d& scale) { m_Scale = scale; }
    const EKPoint3d& GetScale() const { return m_Scale; }
    void SetRotation(const EKPoint3d& degrees) { m_Rotation = degrees; }
    const EKPoint3d& GetRotation() const { return m_Rotation; }

    // Plays the animations at the device clock's time and composes the bone matrices.
    void Update();
    void Draw(const EKDrawContext& context) override;

    // The skeleton; the renderer owns it.
    std::unique_ptr<EKBone> m_pRootBone;

private:
    void ComposeBone(EKBone& bone, const EKMatrix4d& parent);
    void DrawBone(const EKDrawContext& context, const EKBone& bone, const EKMatrix4d& placement);

    EKArray<EKAnimation*> m_Animations;
    int64_t m_nStartMs = 0;
    EKPoint3d m_Position;
    int m_nAltitudeMode = 0;
    EKPoint3d m_Scale{1.0, 1.0, 1.0};
    EKPoint3d m_Rotation;
};

} // namespace EKC
