/*
 * Copies texture placement settings and picks the image source, preferring one set explicitly over
 * one made from the texture path.
 */
#include "ektextureparam.h"

namespace EKC {

EKTextureParam::EKTextureParam(const EKTextureParam& other)
{
    *this = other;
}

EKTextureParam& EKTextureParam::operator=(const EKTextureParam& other)
{
    if (this == &other)
        return *this;
    m_strTexturePath = other.m_strTexturePath;
    m_nUSizeType = other.m_nUSizeType;
    m_nVSizeType = other.m_nVSizeType;
    m_fUSize = other.m_fUSize;
    m_fVSize = other.m_fVSize;
    m_fStartU = other.m_fStartU;
    m_fStartV = other.m_fStartV;
    m_fRotation = other.m_fRotation;
    m_bTextureChanged = other.m_bTextureChanged;
    m_bMipMapUsed = other.m_bMipMapUsed;
    m_bAnisotropyUsed = other.m_bAnisotropyUsed;
    m_pSource.reset(other.m_pSource ? other.m_pSource->Clone() : nullptr);
    // The path source is not copied but made again on demand; pointers to it handed out earlier by
    // this object end here.
    m_pPathSource.reset();
    return *this;
}

EKImageSource* EKTextureParam::GetImageSourth()
{
    if (m_pSource)
        return m_pSource.get();
    if (m_strTexturePath.IsEmpty())
        return nullptr;
    // The same object is reused to keep earlier pointers valid, and its path is refreshed because
    // SetTexturePath changes only the string.
    if (!m_pPathSource)
        m_pPathSource.reset(new EKPathImageSource(m_strTexturePath));
    else
        m_pPathSource->SetImagePath(m_strTexturePath);
    return m_pPathSource.get();
}

} // namespace EKC
