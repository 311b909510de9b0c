// EKRenderBuffer: an API-neutral description of a render buffer (size, format, samples).
#pragma once

#include "ekpixelformat.h"

namespace EKC {

// What the API form creates its render-buffer object from; dirty until the API form has
// specified the storage of the current description.
class EKRenderBuffer
{
public:
    EKRenderBuffer() = default;
    EKRenderBuffer(int width, int height, enumPixelFormat format, int samples);
    EKRenderBuffer(const EKRenderBuffer& other) = default;
    EKRenderBuffer& operator=(const EKRenderBuffer& other) = default;
    virtual ~EKRenderBuffer();

    // The API object's name.
    virtual unsigned int getObjectID() const = 0;

    void setWidth(int width);
    void setHeight(int height);
    void setSize(int width, int height);
    void setFormat(enumPixelFormat format);
    void setSamples(int samples);

    int getWidth() const { return m_nWidth; }
    int getHeight() const { return m_nHeight; }
    enumPixelFormat getFormat() const { return m_nFormat; }
    int getSamples() const { return m_nSamples; }

protected:
    unsigned char isDirty() const { return m_bDirty; }
    // Const so the const getObjectID of the API form can clear it.
    void setDirty(unsigned char dirty) const { m_bDirty = dirty; }

private:
    mutable unsigned char m_bDirty = 1;
    enumPixelFormat m_nFormat = EKPF_DEPTH24;
    int m_nWidth = 512;
    int m_nHeight = 512;
    int m_nSamples = 0;
};

} // namespace EKC
