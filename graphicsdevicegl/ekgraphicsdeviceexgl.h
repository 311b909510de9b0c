// EKGraphicsDeviceExGL: the GL form of the extension device that draws buffer-object meshes.
#pragma once

#include "ekgraphicsdeviceex.h"

namespace EKC {

// Owned by the GL device; buffer creation and drawing arrive with the mesh drawing.
class EKGraphicsDeviceExGL : public EKGraphicsDeviceEx
{
public:
    virtual ~EKGraphicsDeviceExGL() = default;

    VertexBuffer* CreateVertexBuffer(int, int, BufferUsage, const char*) override { return nullptr; }
    IndexBuffer* CreateIndexBuffer(int, BufferUsage, const char*) override { return nullptr; }
    void Render(const EKRenderElementEx&) override {}
};

} // namespace EKC
