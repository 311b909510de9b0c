/*
 * Wraps a GL element-array buffer of 16-bit indices and forwards mapping and writes to it; 300
 * indices take 600 bytes.
 */
#include "indexbuffergl.h"

namespace EKC {

IndexBufferGL::IndexBufferGL(int id, BufferUsage usage, int count, bool hasData)
    : m_Buffer(GL_ELEMENT_ARRAY_BUFFER, id, count * 2), m_eUsage(usage), m_nCount(count), m_bHasInitialData(hasData)
{
}

IndexBufferGL::~IndexBufferGL()
{
    m_Buffer.Delete();
}

void IndexBufferGL::Release()
{
    // Needs an object made with new; the pointer is dead afterwards.
    delete this;
}

void* IndexBufferGL::Map(int access)
{
    return m_Buffer.Map(access);
}

void IndexBufferGL::Unmap()
{
    m_Buffer.Unmap();
}

void IndexBufferGL::WriteData(const void* data, int bytes, int offset)
{
    m_Buffer.WriteData(data, bytes, offset);
}

} // namespace EKC
