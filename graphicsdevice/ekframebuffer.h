// EKFrameBuffer: an API-neutral description of a frame buffer's attachments.
#pragma once

#include <map>

#include "ekframebufferattachment.h"

namespace EKC {

// The attachments of one frame-buffer object, one per point in increasing point order; the
// API form sets the object up again on its next bind after they changed.
class EKFrameBuffer
{
public:
    enum BufferAttachment
    {
        DEPTH_BUFFER = 0,
        STENCIL_BUFFER = 1,
        // One packed buffer attached at both the depth and the stencil point.
        PACKED_DEPTH_STENCIL_BUFFER = 2,
        // The same as COLOR_BUFFER0.
        COLOR_BUFFER = 3,
        COLOR_BUFFER0 = 4,
        COLOR_BUFFER1, COLOR_BUFFER2, COLOR_BUFFER3, COLOR_BUFFER4, COLOR_BUFFER5,
        COLOR_BUFFER6, COLOR_BUFFER7, COLOR_BUFFER8, COLOR_BUFFER9, COLOR_BUFFER10,
        COLOR_BUFFER11, COLOR_BUFFER12, COLOR_BUFFER13, COLOR_BUFFER14,
        COLOR_BUFFER15 = 19
    };
    typedef std::map<BufferAttachment, EKFrameBufferAttachment> AttachmentMap;

    EKFrameBuffer() = default;
    EKFrameBuffer(const EKFrameBuffer& other) = default;
    EKFrameBuffer& operator=(const EKFrameBuffer& other) = default;
    virtual ~EKFrameBuffer();

    virtual void bind() = 0;
    virtual void unbind() = 0;

    // Inserts or replaces the attachment at the point.
    void setAttachment(BufferAttachment point, const EKFrameBufferAttachment& attachment);
    bool hasAttachment(BufferAttachment point) const;
    // The attachment at the point; an empty one (type 0, nothing attached) when there is none.
    const EKFrameBufferAttachment& getAttachment(BufferAttachment point) const;
    const AttachmentMap& getAttachmentMap() const { return m_Attachments; }
    // Whether the attachment at the lowest point is multisampled.
    bool isMultisample() const;

protected:
    bool isAttachmentDirty() const { return m_bAttachmentDirty != 0; }
    void setAttachmentDirty(bool dirty) { m_bAttachmentDirty = dirty ? 1 : 0; }

private:
    AttachmentMap m_Attachments;
    unsigned char m_bAttachmentDirty = 1;
};

} // namespace EKC
