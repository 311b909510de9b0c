/*
 * Copies a buffer image source deeply, so each source owns its own EKImageData, or null when the
 * copied source holds none.
 */
#include "ekimagesource.h"

namespace EKC {

EKBufferImageSource::EKBufferImageSource(const EKBufferImageSource& other)
    : EKImageSource(other), m_pImage(other.m_pImage ? new EKImageData(*other.m_pImage) : nullptr)
{
}

EKBufferImageSource& EKBufferImageSource::operator=(const EKBufferImageSource& other)
{
    if (this != &other)
    {
        EKImageSource::operator=(other);
        m_pImage.reset(other.m_pImage ? new EKImageData(*other.m_pImage) : nullptr);
    }
    return *this;
}

} // namespace EKC
