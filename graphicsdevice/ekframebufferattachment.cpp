/*
 * Fills in an attachment as a render buffer or a texture level, leaving the other pointer null.
 */
#include "ekframebufferattachment.h"

#include "ekrenderbuffer.h"

namespace EKC {

EKFrameBufferAttachment::EKFrameBufferAttachment(EKRenderBuffer* renderBuffer)
    : m_nTargetType(RENDER_BUFFER), m_pRenderBuffer(renderBuffer)
{
}

EKFrameBufferAttachment::EKFrameBufferAttachment(EKTexture* texture, unsigned int level)
    : m_nTargetType(TEXTURE_2D), m_pTexture(texture), m_nTextureLevel(level)
{
}

bool EKFrameBufferAttachment::isMultisample() const
{
    // Texture attachments have no render buffer, so they count as single-sampled.
    return m_pRenderBuffer && m_pRenderBuffer->getSamples() > 0;
}

} // namespace EKC
