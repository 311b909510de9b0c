// EKGraphicsDeviceExGL: the GL form of the extension device that draws buffer-object meshes.
#pragma once

#include "ekgraphicsdeviceex.h"

namespace EKC {

// Owned by the GL device. Makes VertexBufferGL and IndexBufferGL objects, which the caller
// gives back with Release; a buffer whose GL name could not be made has id -1 and is skipped
// when drawing.
class EKGraphicsDeviceExGL : public EKGraphicsDeviceEx
{
public:
    virtual ~EKGraphicsDeviceExGL() = default;

    VertexBuffer* CreateVertexBuffer(int vertexSize, int count, BufferUsage usage, const char* data) override;
    IndexBuffer* CreateIndexBuffer(int count, BufferUsage usage, const char* data) override;
    // Feeds the element's vertex buffers to their attributes and draws its range, indexed when
    // it has an index buffer; both buffer bindings are as before afterwards.
    void Render(const EKRenderElementEx& element) override;
};

} // namespace EKC
