/*
 * Realises a map of attachments as a GL frame buffer object, lazily. bind makes the object when it
 * is first needed, saves the current binding and passes the attachments to GL only while they are
 * marked dirty; unbind then restores the saved binding. Destruction makes no GL call: the id goes
 * into a queue shared by all these objects, which flushDeletedFrameBufferObjects empties with a
 * context current.
 */
#include "ekframebuffergl.h"

#include <epoxy/gl.h>

#include "ekpendingglids.h"
#include "ekrenderbuffer.h"
#include "ektexture.h"

namespace EKC {

namespace {

// A static inside the function is built at first use, so the queue exists before the first id is
// added, whatever the order of static initialisation.
EKPendingGLIds& DeletedFrameBuffers()
{
    static EKPendingGLIds ids;
    return ids;
}

} // namespace

EKFrameBufferGL::~EKFrameBufferGL()
{
    // Id 0 means that bind never made a GL object, so there is nothing to queue.
    if (m_nObjectID)
        DeletedFrameBuffers().Add(m_nObjectID);
}

void EKFrameBufferGL::bind()
{
    // This return and the one for a failed glGenFramebuffersEXT come before the binding is saved,
    // so a following unbind finds -1 and changes nothing.
    if (getAttachmentMap().empty())
        return;
    if (!m_nObjectID)
    {
        glGenFramebuffersEXT(1, &m_nObjectID);
        if (!m_nObjectID)
            return;
        // A fresh GL object has no attachments, so they must be set even if the description itself
        // was not marked as changed.
        setAttachmentDirty(true);
    }
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &m_nSavedBinding);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, m_nObjectID);
    if (!isAttachmentDirty())
        return;
    for (const auto& entry : getAttachmentMap())
    {
        // One packed buffer serves both depth and stencil, so it is attached at both points.
        if (entry.first == PACKED_DEPTH_STENCIL_BUFFER)
        {
            attach(entry.second, GL_DEPTH_ATTACHMENT_EXT);
            attach(entry.second, GL_STENCIL_ATTACHMENT_EXT);
        }
        else
        {
            attach(entry.second, convertBufferAttachmentToGLenum(entry.first));
        }
    }
    updateDrawBuffers();
    setAttachmentDirty(false);
    glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
}

void EKFrameBufferGL::unbind()
{
    // The test is for negative values because 0 is a real binding, the window's own frame buffer,
    // and must be restored too.
    if (m_nSavedBinding < 0)
        return;
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, (GLuint)m_nSavedBinding);
    m_nSavedBinding = -1;
}

void EKFrameBufferGL::attach(const EKFrameBufferAttachment& attachment, unsigned int point)
{
    switch (attachment.getTargetType())
    {
    case EKFrameBufferAttachment::TEXTURE_1D:
    case EKFrameBufferAttachment::TEXTURE_2D:
    {
        const EKTexture* texture = attachment.getTexture();
        // A texture without a GL name leaves the point as it was, unlike a missing render buffer
        // below, which detaches it.
        if (!texture || !texture->GetBindID())
            return;
        if (attachment.getTargetType() == EKFrameBufferAttachment::TEXTURE_1D)
            glFramebufferTexture1DEXT(GL_FRAMEBUFFER_EXT, point, GL_TEXTURE_1D, texture->GetBindID(),
                                      (GLint)attachment.getTextureLevel());
        else
            glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, point, GL_TEXTURE_2D, texture->GetBindID(),
                                      (GLint)attachment.getTextureLevel());
        return;
    }
    default:
    {
        // An attachment without a buffer clears the point.
        const EKRenderBuffer* buffer = attachment.getRenderBuffer();
        glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, point, GL_RENDERBUFFER_EXT,
                                     buffer ? buffer->getObjectID() : 0);
        return;
    }
    }
}

void EKFrameBufferGL::updateDrawBuffers()
{
    m_DrawBuffers.clear();
    for (const auto& entry : getAttachmentMap())
    {
        if (entry.first >= COLOR_BUFFER0 && entry.first <= COLOR_BUFFER15)
            m_DrawBuffers.push_back(convertBufferAttachmentToGLenum(entry.first));
    }
    // Without a numbered colour buffer the list is empty and the object's draw buffer setting
    // stays as it was.
    if (!m_DrawBuffers.empty())
        glDrawBuffers((GLsizei)m_DrawBuffers.size(), m_DrawBuffers.data());
}

unsigned int EKFrameBufferGL::convertBufferAttachmentToGLenum(BufferAttachment point)
{
    switch (point)
    {
    case DEPTH_BUFFER:
        return GL_DEPTH_ATTACHMENT_EXT;
    case STENCIL_BUFFER:
        return GL_STENCIL_ATTACHMENT_EXT;
    case COLOR_BUFFER:
        return GL_COLOR_ATTACHMENT0_EXT;
    default:
        // The distance from COLOR_BUFFER0 is the attachment number, so an enumerator 2 above it
        // gives GL_COLOR_ATTACHMENT0_EXT + 2. This relies on the numbered colour buffers having
        // consecutive values.
        return GL_COLOR_ATTACHMENT0_EXT + (unsigned int)(point - COLOR_BUFFER0);
    }
}

void EKFrameBufferGL::flushDeletedFrameBufferObjects(double, double& available)
{
    // The available time only decides whether to delete at all; it is not reduced here.
    if (available <= 0.0)
        return;
    DeletedFrameBuffers().Flush([](int count, const unsigned int* ids) { glDeleteFramebuffersEXT(count, ids); });
}

} // namespace EKC
