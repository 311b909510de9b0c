// BufferObject, VertexBuffer and IndexBuffer: GPU buffers that the extension device makes.
#pragma once

#include <cstdint>

namespace EKC {

// How often a buffer's content is expected to change.
enum BufferUsage : int32_t
{
    BU_STREAM = 0,
    BU_DYNAMIC = 1,
    BU_STATIC = 2
};

// One float vertex attribute inside a vertex: attribute index, byte offset, component count.
struct AttribDecl
{
    uint32_t m_nAttribIndex = 0;
    uint32_t m_nOffset = 0;
    uint32_t m_nComponents = 0;
};

// What every buffer object answers. Objects are deleted through their own kind (VertexBuffer,
// IndexBuffer), never through this base.
class BufferObject
{
public:
    // Deletes the GPU buffer, then the object itself.
    virtual void Release() = 0;
    virtual bool IsValid() = 0;
    // The API's buffer name; -1 when creation failed.
    virtual int GetBufferId() = 0;

protected:
    BufferObject() = default;
    BufferObject(const BufferObject&) = default;
    BufferObject& operator=(const BufferObject&) = default;
    ~BufferObject() = default;
};

// A buffer of vertices fed to vertex attributes through its declarations.
class VertexBuffer : public BufferObject
{
public:
    virtual int GetVertexSize() = 0;
    virtual int GetCount() = 0;
    virtual int GetSizeInBytes() = 0;
    // access: 0 read only, 1 write only, 2 read and write.
    virtual void* Map(int access) = 0;
    virtual void Unmap() = 0;
    // bytes 0 writes the whole buffer.
    virtual void WriteData(const void* data, int bytes, int offset) = 0;
    virtual ~VertexBuffer() = default;
    // Replaces the declarations (kept sorted by attribute index); n <= 0 changes nothing.
    virtual void SetAttribDecl(const AttribDecl* decls, int n) = 0;
    virtual void EnableAttributes() = 0;
    virtual void DisableAttributes() = 0;
};

// A buffer of 16-bit indices.
class IndexBuffer : public BufferObject
{
public:
    virtual int GetIndexSize() = 0;
    virtual int GetCount() = 0;
    virtual int GetSizeInBytes() = 0;
    virtual void* Map(int access) = 0;
    virtual void Unmap() = 0;
    virtual void WriteData(const void* data, int bytes, int offset) = 0;
    virtual ~IndexBuffer() = default;
};

} // namespace EKC
