// EKFrameBufferGL: a frame buffer description realised as a GL frame buffer object.
#pragma once

#include <vector>

#include "ekframebuffer.h"

namespace EKC {

// Makes its GL object at the first bind with attachments and sets it up again after the
// attachments changed. A dying object only queues its id: the GL object is deleted by the
// rendering thread at the end of the frame, so the object may die on any thread.
class EKFrameBufferGL : public EKFrameBuffer
{
public:
    EKFrameBufferGL() = default;
    ~EKFrameBufferGL() override;
    EKFrameBufferGL(const EKFrameBufferGL&) = delete;
    EKFrameBufferGL& operator=(const EKFrameBufferGL&) = delete;

    // Binds the object, remembering the binding it replaces for unbind.
    void bind() override;
    // Restores the binding bind replaced; nothing without a preceding bind.
    void unbind() override;

    // Deletes the GL objects of frame buffers that died; nothing when available ≤ 0. Called on
    // the rendering thread with its context current.
    static void flushDeletedFrameBufferObjects(double time, double& available);

private:
    void attach(const EKFrameBufferAttachment& attachment, unsigned int point);
    void updateDrawBuffers();
    static unsigned int convertBufferAttachmentToGLenum(BufferAttachment point);

    std::vector<unsigned int> m_DrawBuffers;
    unsigned int m_nObjectID = 0;
    int m_nSavedBinding = -1;
};

} // namespace EKC
