/*
 * Holds fog settings and bounds them as they are stored.
 */
#include "ekfog.h"

#include <algorithm>

namespace EKC {

EKFog::EKFog() = default;

EKFog::~EKFog() = default;

void EKFog::SetFogStart(float start)
{
    // NaN fails both tests, so like a value above 1 it leaves the old start.
    if (start < 0.0f) {
        m_fStart = 0.0f;
    } else if (start <= 1.0f) {
        m_fStart = start;
    }
}

void EKFog::SetFogEnd(float end)
{
    m_fEnd = std::min(std::max(end, 0.0f), 1.0f);
}

void EKFog::SetFogDensity(float density)
{
    m_fDensity = std::max(density, 0.0f);
}

void EKFog::SetFog(FogMode mode, const EKColor3& color, float density, float start, float end)
{
    // Only negatives are corrected here: end 5 stays 5, while SetFogEnd(5) stores 1.
    m_eMode = mode;
    m_color = color;
    m_fDensity = std::max(density, 0.0f);
    m_fStart = std::max(start, 0.0f);
    m_fEnd = std::max(end, 0.0f);
}

} // namespace EKC
