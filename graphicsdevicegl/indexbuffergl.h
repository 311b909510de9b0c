// IndexBufferGL: a GL buffer of 16-bit indices.
#pragma once

#include "bufferobject.h"
#include "bufferobjectgl.h"

namespace EKC {

// Made by EKGraphicsDeviceExGL. Deleting it (or Release) deletes its GL buffer too.
class IndexBufferGL : public IndexBuffer
{
public:
    IndexBufferGL(int id, BufferUsage usage, int count, bool hasData);
    ~IndexBufferGL() override;

    void Release() override;
    bool IsValid() override { return true; }
    int GetBufferId() override { return m_Buffer.GetId(); }
    int GetIndexSize() override { return 2; }
    int GetCount() override { return m_nCount; }
    int GetSizeInBytes() override { return m_Buffer.GetSizeInBytes(); }
    void* Map(int access) override;
    void Unmap() override;
    void WriteData(const void* data, int bytes, int offset) override;

private:
    BufferObjectGL m_Buffer;
    // As created.
    BufferUsage m_eUsage;
    int m_nCount;
    bool m_bHasInitialData;
};

} // namespace EKC
