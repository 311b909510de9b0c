// EKFog: the fog parameters that the device turns into its fog state.
#pragma once

#include <cstdint>

#include "ekcolor3.h"
#include "ekgraphicsdeviceenums.h"

namespace EKC {

// Mode, colour, start, end and density of the scene's fog; the setters keep values in range.
class EKFog
{
public:
    EKFog();
    virtual ~EKFog();
    EKFog(const EKFog&) = default;
    EKFog& operator=(const EKFog&) = default;

    FogMode GetFogMode() const { return m_eMode; }
    void SetFogMode(FogMode mode) { m_eMode = mode; }
    const EKColor3& GetFogColor() const { return m_color; }
    void SetFogColor(const EKColor3& color) { m_color = color; }
    float GetFogStart() const { return m_fStart; }
    // Below 0 stores 0; above 1 is ignored.
    void SetFogStart(float start);
    float GetFogEnd() const { return m_fEnd; }
    // Clamped to 0..1.
    void SetFogEnd(float end);
    float GetFogDensity() const { return m_fDensity; }
    // Below 0 stores 0; no upper bound.
    void SetFogDensity(float density);
    // Negative density, start or end become 0.
    void SetFog(FogMode mode, const EKColor3& color, float density, float start, float end);

private:
    FogMode m_eMode = FOG_NONE;
    EKColor3 m_color = EKColor3(0.77f, 0.86f, 1.0f, 1.0f);
    float m_fStart = 0.0f;
    float m_fEnd = 1.0f;
    float m_fDensity = 0.001f;
};

} // namespace EKC
