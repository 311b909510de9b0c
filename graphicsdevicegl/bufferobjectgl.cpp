/*
 * Makes, maps, writes and deletes single GL buffers without disturbing what the caller has bound.
 * Create and WriteData read the target's binding, bind their own buffer and put the old one back
 * before returning. Map and Unmap split that sequence between them through m_nSavedBinding, so
 * they belong together as a pair.
 */
#include "bufferobjectgl.h"

#include <epoxy/glx.h>

namespace EKC {

namespace {

GLenum UsageOf(int usage)
{
    // Usage 1 gives GL_DYNAMIC_DRAW; values outside 0 to 2, such as -1 or 3, fall back to
    // GL_STATIC_DRAW.
    static const GLenum kUsages[] = {GL_STREAM_DRAW, GL_DYNAMIC_DRAW, GL_STATIC_DRAW};
    return usage >= 0 && usage < 3 ? kUsages[usage] : GL_STATIC_DRAW;
}

GLenum BindingOf(GLenum target)
{
    return target == GL_ELEMENT_ARRAY_BUFFER ? GL_ELEMENT_ARRAY_BUFFER_BINDING : GL_ARRAY_BUFFER_BINDING;
}

} // namespace

int BufferObjectGL::Create(int bytes, int usage, const char* data)
{
    if (bytes <= 0)
        return -1;
    GLuint name = 0;
    glGenBuffers(1, &name);
    GLint previous = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previous);
    glBindBuffer(GL_ARRAY_BUFFER, name);
    int id = -1;
    // glGenBuffers only reserves a name, which becomes a buffer at its first bind, so this test
    // has to follow glBindBuffer.
    if (glIsBuffer(name))
    {
        glBufferData(GL_ARRAY_BUFFER, bytes, data, UsageOf(usage));
        id = (int)name;
    }
    glBindBuffer(GL_ARRAY_BUFFER, (GLuint)previous);
    return id;
}

GLint BufferObjectGL::CurrentBinding() const
{
    GLint binding = 0;
    glGetIntegerv(BindingOf(m_nTarget), &binding);
    return binding;
}

void* BufferObjectGL::Map(int access)
{
    static const GLenum kAccess[] = {GL_READ_ONLY, GL_WRITE_ONLY, GL_READ_WRITE};
    if (m_nId == -1 || access < 0 || access > 2)
        return nullptr;
    m_bMapped = true;
    m_nSavedBinding = CurrentBinding();
    // The buffer stays bound to the target until Unmap, because glUnmapBuffer acts on the bound
    // buffer.
    glBindBuffer(m_nTarget, Name());
    return glMapBuffer(m_nTarget, kAccess[access]);
}

void BufferObjectGL::Unmap()
{
    if (m_nId == -1)
        return;
    glBindBuffer(m_nTarget, Name());
    glUnmapBuffer(m_nTarget);
    glBindBuffer(m_nTarget, (GLuint)m_nSavedBinding);
    m_bMapped = false;
}

void BufferObjectGL::WriteData(const void* data, int bytes, int offset)
{
    if (m_nId == -1)
        return;
    const GLint previous = CurrentBinding();
    glBindBuffer(m_nTarget, Name());
    // The size 0 stands for m_nBytes whatever the offset, so it goes with offset 0; GL rejects a
    // range that runs past the buffer's end.
    glBufferSubData(m_nTarget, offset, bytes == 0 ? m_nBytes : bytes, data);
    glBindBuffer(m_nTarget, (GLuint)previous);
}

void BufferObjectGL::Delete()
{
    if (m_nId != -1 && glXGetCurrentContext())
    {
        const GLuint name = Name();
        glDeleteBuffers(1, &name);
    }
    // The id is forgotten even without a context, so a second Delete or a later Map does nothing.
    m_nId = -1;
}

} // namespace EKC
