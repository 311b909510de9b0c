// BufferObjectGL: the GL name, size and mapping state shared by the vertex and index buffers.
#pragma once

#include <epoxy/gl.h>

namespace EKC {

// One GL buffer on a fixed target. Id -1 stands for a buffer that could not be made: it is
// never bound, mapped, written or deleted.
class BufferObjectGL
{
public:
    BufferObjectGL(GLenum target, int id, int bytes) : m_nTarget(target), m_nId(id), m_nBytes(bytes) {}

    // A new GL buffer of bytes with data (may be null), made through GL_ARRAY_BUFFER, whose
    // binding is kept; -1 when bytes is not positive or GL gives no buffer.
    static int Create(int bytes, int usage, const char* data);

    int GetId() const { return m_nId; }
    int GetSizeInBytes() const { return m_nBytes; }

    // access 0 read only, 1 write only, 2 read and write; null for other values.
    void* Map(int access);
    void Unmap();
    // bytes 0 writes the whole buffer.
    void WriteData(const void* data, int bytes, int offset);
    // Deletes the GL buffer; only with a current context, since without one it went with the contexts.
    void Delete();

private:
    GLuint Name() const { return (GLuint)m_nId; }
    GLint CurrentBinding() const;

    GLenum m_nTarget;
    int m_nId;
    int m_nBytes;
    // Between Map and Unmap.
    bool m_bMapped = false;
    // The buffer bound to the target before Map, bound again by Unmap.
    GLint m_nSavedBinding = 0;
};

} // namespace EKC
