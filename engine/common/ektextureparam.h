// EKTextureParam: how a texture is placed on a surface and where its picture comes from.
#pragma once

#include <memory>

#include "ekimagesource.h"
#include "ekstring.h"

namespace EKC {

// One class with two faces: the style's placement (path, U and V size types and sizes, start
// U/V, rotation, changed flag) and the device's view (image source, mip-map and anisotropy
// flags). Without an explicitly set source, the image source is a path source of the texture
// path.
class EKTextureParam
{
public:
    // Size types: the size is a repeat count, or the length of one repeat in metres.
    enum SizeType
    {
        SIZE_REPEAT_COUNT = 0,
        SIZE_METRES_PER_REPEAT = 1
    };

    EKTextureParam() = default;
    EKTextureParam(const EKTextureParam& other);
    EKTextureParam& operator=(const EKTextureParam& other);

    const EKString& GetTexturePath() const { return m_strTexturePath; }
    void SetTexturePath(const EKString& path) { m_strTexturePath = path; }
    int GetUSizeType() const { return m_nUSizeType; }
    void SetUSizeType(int nType) { m_nUSizeType = nType; }
    int GetVSizeType() const { return m_nVSizeType; }
    void SetVSizeType(int nType) { m_nVSizeType = nType; }
    float GetUSize() const { return m_fUSize; }
    void SetUSize(float fSize) { m_fUSize = fSize; }
    float GetVSize() const { return m_fVSize; }
    void SetVSize(float fSize) { m_fVSize = fSize; }
    float GetStartU() const { return m_fStartU; }
    void SetStartU(float fStart) { m_fStartU = fStart; }
    float GetStartV() const { return m_fStartV; }
    void SetStartV(float fStart) { m_fStartV = fStart; }
    float GetRotation() const { return m_fRotation; }
    void SetRotation(float fRotation) { m_fRotation = fRotation; }
    // Marks that the renderer must fetch the texture again.
    bool IsTextureChanged() const { return m_bTextureChanged; }
    void SetTextureChanged(bool bChanged) { m_bTextureChanged = bChanged; }

    // The explicit source, else a path source of the texture path, else null (no path).
    EKImageSource* GetImageSourth();
    // Takes a source over; null goes back to the texture path.
    void SetImageSourthDirectly(EKImageSource* pSource) { m_pSource.reset(pSource); }
    bool IsMipMapUsed() const { return m_bMipMapUsed; }
    void SetMipMapUsed(bool bUsed) { m_bMipMapUsed = bUsed; }
    bool IsAnisotropyUsed() const { return m_bAnisotropyUsed; }
    void SetAnisotropyUsed(bool bUsed) { m_bAnisotropyUsed = bUsed; }

private:
    EKString m_strTexturePath;
    int m_nUSizeType = SIZE_REPEAT_COUNT;
    int m_nVSizeType = SIZE_REPEAT_COUNT;
    float m_fUSize = 1.0f;
    float m_fVSize = 1.0f;
    float m_fStartU = 0.0f;
    float m_fStartV = 0.0f;
    float m_fRotation = 0.0f;
    bool m_bTextureChanged = false;
    bool m_bMipMapUsed = true;
    bool m_bAnisotropyUsed = false;
    std::unique_ptr<EKImageSource> m_pSource;
    // The path source handed out for the texture path; kept so the pointer stays valid.
    std::unique_ptr<EKPathImageSource> m_pPathSource;
};

} // namespace EKC
