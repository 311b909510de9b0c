// EKRenderBufferGL: a render buffer description realised as a GL render buffer.
#pragma once

#include "ekrenderbuffer.h"

namespace EKC {

// Single-sampled storage of the description's size and format, made and specified when the
// name is first asked for and specified again after the description changed. A dying object
// only queues its id for the rendering thread's end of frame.
class EKRenderBufferGL : public EKRenderBuffer
{
public:
    EKRenderBufferGL() = default;
    // Copies the description only; the copy makes a GL object of its own.
    EKRenderBufferGL(const EKRenderBufferGL& other);
    EKRenderBufferGL(int width, int height, enumPixelFormat format, int samples);
    ~EKRenderBufferGL() override;
    EKRenderBufferGL& operator=(const EKRenderBufferGL&) = delete;

    // The GL name, 0 when GL gives none; leaves the render buffer bound when it specified
    // the storage.
    unsigned int getObjectID() const override;

    // Deletes the GL objects of render buffers that died; nothing when available ≤ 0.
    static void flushDeletedRenderBuffers(double time, double& available);

private:
    mutable unsigned int m_nObjectID = 0;
};

} // namespace EKC
