// EKRenderElementEx: a mesh whose vertices and indices live in GPU buffer objects.
#pragma once

#include <cstdint>

namespace EKC {

class IndexBuffer;
class VertexBuffer;

// Drawn by the extension device: up to four vertex buffers, an optional 16-bit index buffer,
// and the range to draw. The element owns its buffers, so it cannot be copied.
class EKRenderElementEx
{
public:
    static constexpr int kMaxVertexBuffers = 4;

    EKRenderElementEx() = default;
    EKRenderElementEx(const EKRenderElementEx&) = delete;
    EKRenderElementEx& operator=(const EKRenderElementEx&) = delete;
    ~EKRenderElementEx();

    // Deletes the buffer objects and forgets them.
    void Release();

    int32_t m_nPrimitiveType = 4;
    IndexBuffer* m_pIndexBuffer = nullptr;
    VertexBuffer* m_pVertexBuffers[kMaxVertexBuffers] = {};
    int32_t m_nVertexBufferNum = 0;
    // First vertex, or first index when indexed.
    int32_t m_nStart = 0;
    int32_t m_nCount = 0;
};

} // namespace EKC
