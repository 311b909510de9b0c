// EKLight: the parameters of one light that the device turns into its lighting state.
#pragma once

#include <cstdint>

#include "ekcolor3.h"
#include "ekvec.h"

namespace EKC {

// Mode, type, position, colours, switch and id of a light; mode 0 is the device's default light.
class EKLight
{
public:
    enum LightMode : int32_t { LIGHT_MODE_DEFAULT = 0 };
    // Directional lights take the position as a direction; point lights as a place.
    enum LightType : int32_t { LIGHT_DIRECTIONAL = 0, LIGHT_POINT = 1 };

    EKLight();
    virtual ~EKLight();
    EKLight(const EKLight&) = default;
    EKLight& operator=(const EKLight&) = default;

    LightMode GetLightMode() const { return m_eMode; }
    void SetLightMode(LightMode mode) { m_eMode = mode; }
    bool IsDefaultLight() const { return m_eMode == LIGHT_MODE_DEFAULT; }
    LightType GetLightType() const { return m_eType; }
    void SetLightType(LightType type) { m_eType = type; }
    const EKVec3d& GetPosition() const { return m_vPosition; }
    void SetPosition(const EKVec3d& position) { m_vPosition = position; }
    const EKColor3& GetAmbientColor() const { return m_ambient; }
    void SetAmbientColor(const EKColor3& color) { m_ambient = color; }
    const EKColor3& GetDiffuseColor() const { return m_diffuse; }
    void SetDiffuseColor(const EKColor3& color) { m_diffuse = color; }
    const EKColor3& GetSpecularColor() const { return m_specular; }
    void SetSpecularColor(const EKColor3& color) { m_specular = color; }
    unsigned char IsLightOn() const { return m_bOn; }
    void SetLightOn(unsigned char on) { m_bOn = on; }
    int GetLightID() const { return m_nID; }
    void SetLightID(int id) { m_nID = id; }

private:
    LightMode m_eMode = LIGHT_MODE_DEFAULT;
    LightType m_eType = LIGHT_DIRECTIONAL;
    EKVec3d m_vPosition = EKVec3d(1.0, 1.0, 1.0);
    EKColor3 m_ambient = EKColor3(0.4f, 0.4f, 0.4f, 1.0f);
    EKColor3 m_diffuse = EKColor3(0.92f, 0.92f, 0.92f, 1.0f);
    EKColor3 m_specular = EKColor3(0.4f, 0.4f, 0.4f, 1.0f);
    unsigned char m_bOn = 1;
    int32_t m_nID = 0;
};

} // namespace EKC
