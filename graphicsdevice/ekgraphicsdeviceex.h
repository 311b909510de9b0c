// EKGraphicsDeviceEx: the extension device that draws meshes held in GPU buffer objects.
#pragma once

#include "bufferobject.h"

namespace EKC {

class EKRenderElementEx;

// Reached through EKGraphicsDevice::GetExt; the device owns it, so nobody deletes it through
// this interface.
class EKGraphicsDeviceEx
{
public:
    // data may be null (storage only).
    virtual VertexBuffer* CreateVertexBuffer(int vertexSize, int count, BufferUsage usage, const char* data) = 0;
    virtual IndexBuffer* CreateIndexBuffer(int count, BufferUsage usage, const char* data) = 0;
    virtual void Render(const EKRenderElementEx& element) = 0;

protected:
    ~EKGraphicsDeviceEx() = default;
};

} // namespace EKC
