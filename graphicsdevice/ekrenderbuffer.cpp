/*
 * Stores the buffer description and marks it dirty in every setter, which tells the API form to
 * specify the storage again.
 */
#include "ekrenderbuffer.h"

namespace EKC {

EKRenderBuffer::EKRenderBuffer(int width, int height, enumPixelFormat format, int samples)
    : m_nFormat(format), m_nWidth(width), m_nHeight(height), m_nSamples(samples)
{
}

EKRenderBuffer::~EKRenderBuffer() = default;

void EKRenderBuffer::setWidth(int width)
{
    // Setting the value already held marks the buffer dirty as well.
    m_nWidth = width;
    m_bDirty = 1;
}

void EKRenderBuffer::setHeight(int height)
{
    m_nHeight = height;
    m_bDirty = 1;
}

void EKRenderBuffer::setSize(int width, int height)
{
    m_nWidth = width;
    m_nHeight = height;
    m_bDirty = 1;
}

void EKRenderBuffer::setFormat(enumPixelFormat format)
{
    m_nFormat = format;
    m_bDirty = 1;
}

void EKRenderBuffer::setSamples(int samples)
{
    m_nSamples = samples;
    m_bDirty = 1;
}

} // namespace EKC
