// EKLevelTextureUnit: one textured layer of a render element.
#pragma once

#include "ekvec.h"

namespace EKC {

class EKTexture;

// A texture with its texture-matrix transform, opacity and coordinate array. The layer holds
// one counted reference on its texture for as long as it points at it.
class EKLevelTextureUnit
{
public:
    enum TransformFlag : unsigned char
    {
        TRANSLATE = 0x01,
        SCALE = 0x02,
        ROTATE = 0x04
    };

    EKLevelTextureUnit() = default;
    // Takes one reference on a non-null texture.
    EKLevelTextureUnit(EKTexture* texture, unsigned char transformFlags, const EKVec3d& scale,
                       const EKVec3d& translate, const EKVec3d& rotate, float opacity, unsigned char texCoordUnit);
    EKLevelTextureUnit(const EKLevelTextureUnit& other);
    EKLevelTextureUnit& operator=(const EKLevelTextureUnit& other);
    // Gives the reference back.
    ~EKLevelTextureUnit();

    // Stores the transform, opacity and bytes; a different texture swaps the references.
    void SetValue(EKTexture* texture, unsigned char transformFlags, const EKVec3d& scale, const EKVec3d& translate,
                  const EKVec3d& rotate, float opacity, unsigned char texCoordUnit);
    // Back to the construction values; the texture is forgotten without giving its reference
    // back (the caller has taken it over).
    void Initialize();

    bool HasTranslate() const { return (m_nTransformFlags & TRANSLATE) != 0; }
    bool HasScale() const { return (m_nTransformFlags & SCALE) != 0; }
    bool HasRotation() const { return (m_nTransformFlags & ROTATE) != 0; }

    EKTexture* m_pTexture = nullptr;
    EKVec3d m_vScale{1.0, 1.0, 1.0};
    EKVec3d m_vTranslate;
    EKVec3d m_vRotate;
    float m_fOpacity = 1.0f;
    unsigned char m_nTexCoordUnit = 0;
    unsigned char m_nTransformFlags = 0;
};

} // namespace EKC
