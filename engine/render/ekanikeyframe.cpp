/*
 * Takes ownership of added effects and returns them by index, with null outside the range.
 */
#include "ekanikeyframe.h"

namespace EKC {

void EKAniKeyFrame::AddEffect(EKAniEffectCameraStateChange* effect)
{
    if (effect)
        m_Effects.emplace_back(effect);
}

EKAniEffectCameraStateChange* EKAniKeyFrame::GetEffect(int i) const
{
    return i >= 0 && i < GetEffectCount() ? m_Effects[i].get() : nullptr;
}

} // namespace EKC
