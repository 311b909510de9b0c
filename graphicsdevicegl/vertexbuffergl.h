// VertexBufferGL: a GL buffer of vertices fed to float vertex attributes.
#pragma once

#include "bufferobject.h"
#include "bufferobjectgl.h"
#include "ekarray.h"

namespace EKC {

// Made by EKGraphicsDeviceExGL. Deleting it (or Release) deletes its GL buffer too.
class VertexBufferGL : public VertexBuffer
{
public:
    VertexBufferGL(int id, BufferUsage usage, int vertexSize, int count, bool hasData);
    ~VertexBufferGL() override;

    void Release() override;
    bool IsValid() override { return true; }
    int GetBufferId() override { return m_Buffer.GetId(); }
    int GetVertexSize() override { return m_nVertexSize; }
    int GetCount() override { return m_nCount; }
    int GetSizeInBytes() override { return m_Buffer.GetSizeInBytes(); }
    void* Map(int access) override;
    void Unmap() override;
    void WriteData(const void* data, int bytes, int offset) override;
    void SetAttribDecl(const AttribDecl* decls, int n) override;
    // Points each declared attribute into the buffer bound to GL_ARRAY_BUFFER and enables it,
    // in the order of the attribute indices; nothing without declarations.
    void EnableAttributes() override;
    void DisableAttributes() override;

private:
    BufferObjectGL m_Buffer;
    // As created.
    BufferUsage m_eUsage;
    int m_nVertexSize;
    int m_nCount;
    bool m_bHasInitialData;
    EKArray<AttribDecl> m_Decls;
};

} // namespace EKC
