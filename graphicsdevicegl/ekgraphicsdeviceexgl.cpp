/*
 * Creates vertex and index buffer objects and draws meshes from them. The create methods wrap the
 * id from BufferObjectGL::Create even when it is -1, and Render checks for that id before using a
 * buffer. Render binds and enables the usable vertex buffers, draws with or without indices, then
 * disables what it enabled and restores the bindings it found.
 */
#include "ekgraphicsdeviceexgl.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>

#include "bufferobjectgl.h"
#include "ekgraphicsdevice.h"
#include "ekrenderelementex.h"
#include "indexbuffergl.h"
#include "vertexbuffergl.h"

namespace EKC {

namespace {

// Kinds 0, 1 and 7 and anything unknown have no primitive.
bool PrimitiveOf(int kind, GLenum& mode)
{
    // When the result is false, mode is left untouched, so callers must test the result before
    // using it.
    switch (kind)
    {
    case 2: mode = GL_LINES; return true;
    case 3: mode = GL_LINE_STRIP; return true;
    case 4: mode = GL_TRIANGLES; return true;
    case 5: mode = GL_TRIANGLE_STRIP; return true;
    case 6: mode = GL_TRIANGLE_FAN; return true;
    case 8: mode = GL_QUAD_STRIP; return true;
    case 9: mode = GL_QUADS; return true;
    case 10: mode = GL_POLYGON; return true;
    default: return false;
    }
}

} // namespace

VertexBuffer* EKGraphicsDeviceExGL::CreateVertexBuffer(int vertexSize, int count, BufferUsage usage, const char* data)
{
    const int id = BufferObjectGL::Create(vertexSize * count, usage, data);
    return new VertexBufferGL(id, usage, vertexSize, count, data != nullptr);
}

IndexBuffer* EKGraphicsDeviceExGL::CreateIndexBuffer(int count, BufferUsage usage, const char* data)
{
    // Indices take 2 bytes each, matching GL_UNSIGNED_SHORT in Render: 36 indices need 72 bytes.
    const int id = BufferObjectGL::Create(count * 2, usage, data);
    return new IndexBufferGL(id, usage, count, data != nullptr);
}

void EKGraphicsDeviceExGL::Render(const EKRenderElementEx& element)
{
    GLenum mode = 0;
    if (!PrimitiveOf(element.m_nPrimitiveType, mode) || element.m_nStart < 0 || element.m_nCount <= 0)
        return;
    IndexBuffer* indices = element.m_pIndexBuffer;
    // An index buffer GL never made has nothing to draw from.
    if (indices && indices->GetBufferId() == -1)
        return;

    GLint arrayBinding = 0, elementBinding = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBinding);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBinding);

    VertexBuffer* fed[EKRenderElementEx::kMaxVertexBuffers];
    int fedCount = 0;
    // Clamping the count keeps both the reads from the element and the writes to fed inside their
    // arrays; a negative count becomes 0.
    const int buffers = std::min(std::max(element.m_nVertexBufferNum, 0), EKRenderElementEx::kMaxVertexBuffers);
    for (int i = 0; i < buffers; ++i)
    {
        VertexBuffer* vertices = element.m_pVertexBuffers[i];
        if (!vertices || vertices->GetBufferId() == -1)
            continue;
        // GL attribute pointers refer to the buffer bound to GL_ARRAY_BUFFER at the moment they
        // are set, so the bind comes before EnableAttributes.
        glBindBuffer(GL_ARRAY_BUFFER, (GLuint)vertices->GetBufferId());
        vertices->EnableAttributes();
        // Skipped buffers are not recorded, so the loop after the draw disables just those that
        // were enabled.
        fed[fedCount++] = vertices;
    }

    if (indices)
    {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, (GLuint)indices->GetBufferId());
        // With an index buffer bound, the last argument is a byte offset into it rather than an
        // address: a start of 6 becomes offset 12.
        EKGraphicsDevice::CountDrawCall(), glDrawElements(mode, element.m_nCount, GL_UNSIGNED_SHORT, (const void*)(uintptr_t(element.m_nStart) * 2));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, (GLuint)elementBinding);
    }
    else
    {
        // Without indices, start and count are in vertices and need no scaling.
        EKGraphicsDevice::CountDrawCall(), glDrawArrays(mode, element.m_nStart, element.m_nCount);
    }

    for (int i = 0; i < fedCount; ++i)
        fed[i]->DisableAttributes();
    glBindBuffer(GL_ARRAY_BUFFER, (GLuint)arrayBinding);
}

} // namespace EKC
