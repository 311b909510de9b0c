/*
 * Keeps one GL array buffer together with the layout of its vertices. Mapping and writing go
 * straight to the buffer object, while the attribute declarations are stored here and applied on
 * request. EnableAttributes and DisableAttributes walk the same stored list, so the declarations
 * should stay unchanged between the two calls.
 */
#include "vertexbuffergl.h"

#include <cstdint>

namespace EKC {

VertexBufferGL::VertexBufferGL(int id, BufferUsage usage, int vertexSize, int count, bool hasData)
    : m_Buffer(GL_ARRAY_BUFFER, id, vertexSize * count), m_eUsage(usage), m_nVertexSize(vertexSize),
      m_nCount(count), m_bHasInitialData(hasData)
{
}

VertexBufferGL::~VertexBufferGL()
{
    m_Buffer.Delete();
}

void VertexBufferGL::Release()
{
    delete this;
}

void* VertexBufferGL::Map(int access)
{
    return m_Buffer.Map(access);
}

void VertexBufferGL::Unmap()
{
    m_Buffer.Unmap();
}

void VertexBufferGL::WriteData(const void* data, int bytes, int offset)
{
    m_Buffer.WriteData(data, bytes, offset);
}

void VertexBufferGL::SetAttribDecl(const AttribDecl* decls, int n)
{
    // An empty list leaves the earlier declarations in place.
    if (n <= 0)
        return;
    EKArray<AttribDecl> sorted;
    sorted.Inner().assign(decls, decls + n);
    sorted.Sort([](const AttribDecl& a, const AttribDecl& b) { return a.m_nAttribIndex < b.m_nAttribIndex; });
    m_Decls = std::move(sorted);
}

void VertexBufferGL::EnableAttributes()
{
    for (EKint i = 0; i < m_Decls.GetSize(); ++i)
    {
        const AttribDecl& decl = m_Decls[i];
        // With a buffer bound, GL takes the pointer argument as a byte offset into it.
        glVertexAttribPointer(decl.m_nAttribIndex, (GLint)decl.m_nComponents, GL_FLOAT, GL_FALSE, m_nVertexSize,
                              (const void*)(uintptr_t)decl.m_nOffset);
        glEnableVertexAttribArray(decl.m_nAttribIndex);
    }
}

void VertexBufferGL::DisableAttributes()
{
    for (EKint i = 0; i < m_Decls.GetSize(); ++i)
        glDisableVertexAttribArray(m_Decls[i].m_nAttribIndex);
}

} // namespace EKC
