/*
 * Ties a texture's reference count to the lifetime of the layers that point at it. Construction
 * and copying add a reference, destruction gives it back, and assignment and SetValue swap one for
 * the other. Initialize alone drops the pointer without touching the count.
 */
#include "ekleveltextureunit.h"

#include "ektexture.h"

namespace EKC {

EKLevelTextureUnit::EKLevelTextureUnit(EKTexture* texture, unsigned char transformFlags, const EKVec3d& scale,
                                       const EKVec3d& translate, const EKVec3d& rotate, float opacity,
                                       unsigned char texCoordUnit)
    : m_pTexture(texture),
      m_vScale(scale),
      m_vTranslate(translate),
      m_vRotate(rotate),
      m_fOpacity(opacity),
      m_nTexCoordUnit(texCoordUnit),
      m_nTransformFlags(transformFlags)
{
    if (m_pTexture)
        m_pTexture->AddRef();
}

// Delegates to the full constructor so that the copy takes its own reference.
EKLevelTextureUnit::EKLevelTextureUnit(const EKLevelTextureUnit& other)
    : EKLevelTextureUnit(other.m_pTexture, other.m_nTransformFlags, other.m_vScale, other.m_vTranslate,
                         other.m_vRotate, other.m_fOpacity, other.m_nTexCoordUnit)
{
}

EKLevelTextureUnit& EKLevelTextureUnit::operator=(const EKLevelTextureUnit& other)
{
    if (this == &other)
        return *this;
    // The new reference is taken before the old one is given back; if both layers point at the
    // same texture, its count cannot reach zero in between.
    if (other.m_pTexture)
        other.m_pTexture->AddRef();
    if (m_pTexture)
        m_pTexture->RemoveSelfFromManager();
    m_pTexture = other.m_pTexture;
    m_vScale = other.m_vScale;
    m_vTranslate = other.m_vTranslate;
    m_vRotate = other.m_vRotate;
    m_fOpacity = other.m_fOpacity;
    m_nTexCoordUnit = other.m_nTexCoordUnit;
    m_nTransformFlags = other.m_nTransformFlags;
    return *this;
}

EKLevelTextureUnit::~EKLevelTextureUnit()
{
    if (m_pTexture)
        m_pTexture->RemoveSelfFromManager();
    m_pTexture = nullptr;
}

void EKLevelTextureUnit::SetValue(EKTexture* texture, unsigned char transformFlags, const EKVec3d& scale,
                                  const EKVec3d& translate, const EKVec3d& rotate, float opacity,
                                  unsigned char texCoordUnit)
{
    m_nTransformFlags = transformFlags;
    m_vScale = scale;
    m_vTranslate = translate;
    m_vRotate = rotate;
    m_fOpacity = opacity;
    m_nTexCoordUnit = texCoordUnit;
    // The layer already holds its reference on this texture, so only the values change.
    if (texture == m_pTexture)
        return;
    if (texture)
        texture->AddRef();
    if (m_pTexture)
        m_pTexture->RemoveSelfFromManager();
    m_pTexture = texture;
}

void EKLevelTextureUnit::Initialize()
{
    // Cleared first, because the assignment below would otherwise give the reference back.
    m_pTexture = nullptr;
    *this = EKLevelTextureUnit();
}

} // namespace EKC
