/*
 * Keeps the attachments in an ordered map and flags them dirty on each change, so the next bind
 * can set them up again.
 */
#include "ekframebuffer.h"

namespace EKC {

EKFrameBuffer::~EKFrameBuffer() = default;

void EKFrameBuffer::setAttachment(BufferAttachment point, const EKFrameBufferAttachment& attachment)
{
    m_Attachments[point] = attachment;
    m_bAttachmentDirty = 1;
}

bool EKFrameBuffer::hasAttachment(BufferAttachment point) const
{
    return m_Attachments.find(point) != m_Attachments.end();
}

const EKFrameBufferAttachment& EKFrameBuffer::getAttachment(BufferAttachment point) const
{
    // Static, so the returned reference outlives the call.
    static const EKFrameBufferAttachment s_none;
    const auto it = m_Attachments.find(point);
    return it == m_Attachments.end() ? s_none : it->second;
}

bool EKFrameBuffer::isMultisample() const
{
    // The map is ordered by point, so begin() is the lowest one.
    return !m_Attachments.empty() && m_Attachments.begin()->second.isMultisample();
}

} // namespace EKC
