// EKAniKeyFrame: the frame of a time line at which its effects begin.
#pragma once

#include <memory>
#include <vector>

#include "ekanieffectcamerastatechange.h"

namespace EKC {

// Owns the effects added to it.
class EKAniKeyFrame
{
public:
    // Adopts the effect; null is ignored.
    void AddEffect(EKAniEffectCameraStateChange* effect);
    int GetEffectCount() const { return (int)m_Effects.size(); }
    EKAniEffectCameraStateChange* GetEffect(int i) const;
    void SetFrame(int start) { m_nFrame = start; }
    int GetFrame() const { return m_nFrame; }

private:
    int m_nFrame = 0;
    std::vector<std::unique_ptr<EKAniEffectCameraStateChange>> m_Effects;
};

} // namespace EKC
