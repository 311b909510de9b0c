/*
 * Finds the effect in force at a frame and gives its state to the animated object.
 */
#include "ekaniobjtimeline.h"

namespace EKC {

void EKAniObjTimeLine::AddKeyFrame(EKAniKeyFrame* keyFrame)
{
    if (keyFrame)
        m_KeyFrames.emplace_back(keyFrame);
}

void EKAniObjTimeLine::Apply(double frame, EKSphereCamera& camera) const
{
    if (!m_pObject)
        return;
    const EKAniKeyFrame* active = nullptr;
    const EKAniEffectCameraStateChange* effect = nullptr;
    for (const std::unique_ptr<EKAniKeyFrame>& keyFrame : m_KeyFrames) {
        // A key frame without effects is passed over, leaving the earlier one in force.
        if (keyFrame->GetFrame() > frame || keyFrame->GetEffectCount() == 0)
            continue;
        if (!active || keyFrame->GetFrame() >= active->GetFrame()) {
            active = keyFrame.get();
            effect = keyFrame->GetEffect(keyFrame->GetEffectCount() - 1);
        }
    }
    // Effects count from their key frame: frame 130 with a key at 100 asks for 30.
    if (effect)
        m_pObject->Apply(camera, effect->GetStateAt(frame - active->GetFrame()));
}

} // namespace EKC
