/*
 * Creates a GL renderbuffer on first use and defers its deletion. The destructor only queues the
 * name, so it needs no GL context; flushDeletedRenderBuffers later deletes the queued names and
 * must run where the context is current.
 */
#include "ekrenderbuffergl.h"

#include <epoxy/gl.h>

#include "ekpendingglids.h"
#include "ekpixelutilgl.h"

namespace EKC {

namespace {

EKPendingGLIds& DeletedRenderBuffers()
{
    static EKPendingGLIds ids;
    return ids;
}

} // namespace

EKRenderBufferGL::EKRenderBufferGL(const EKRenderBufferGL& other)
    : EKRenderBuffer(other)
{
}

EKRenderBufferGL::EKRenderBufferGL(int width, int height, enumPixelFormat format, int samples)
    : EKRenderBuffer(width, height, format, samples)
{
}

EKRenderBufferGL::~EKRenderBufferGL()
{
    if (m_nObjectID)
        DeletedRenderBuffers().Add(m_nObjectID);
}

unsigned int EKRenderBufferGL::getObjectID() const
{
    if (!m_nObjectID)
    {
        glGenRenderbuffersEXT(1, &m_nObjectID);
        if (!m_nObjectID)
            return 0;
        // A new name has no storage yet, so it is marked dirty to make the next step allocate it.
        setDirty(1);
    }
    if (isDirty())
    {
        glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, m_nObjectID);
        glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, EKPixelUtilGL::getGLInternalFormat(getFormat(), false),
                                 getWidth(), getHeight());
        setDirty(0);
    }
    return m_nObjectID;
}

void EKRenderBufferGL::flushDeletedRenderBuffers(double, double& available)
{
    // With no time left the names stay queued for a later call.
    if (available <= 0.0)
        return;
    DeletedRenderBuffers().Flush([](int count, const unsigned int* ids) { glDeleteRenderbuffersEXT(count, ids); });
}

} // namespace EKC
