#include "ektrianglemesh.h"

#include "ekdrawcontext.h"
#include "ekgraphicsdevice.h"
#include "ekrenderelement.h"
#include "ekrayhit.h"

namespace EKC {

EKTriangleMesh::EKTriangleMesh() = default;
EKTriangleMesh::~EKTriangleMesh() = default;

void EKTriangleMesh::Clear()
{
    m_world.clear();
    m_triangles.clear();
    m_pElement.reset();
}

void EKTriangleMesh::Set(std::vector<EKVec3d> world, std::vector<uint32_t> triangles)
{
    Clear();
    if (world.empty() || triangles.size() < 3)
        return;
    m_world = std::move(world);
    m_triangles = std::move(triangles);
    m_vOrigin = m_world.front();
    m_pElement = std::make_unique<EKRenderElement>();
    EKRenderElement& element = *m_pElement;
    element.m_nPrimitiveType = 4;
    element.m_nRenderFlags = EKRenderElement::RF_CONSTANT_COLOR;
    element.m_nFrontFace = 1;
    element.SetVertexNum((unsigned)m_world.size());
    for (size_t i = 0; i < m_world.size(); ++i)
        element.SetVertexValue((unsigned)i, m_world[i] - m_vOrigin);
    element.m_bIndexed = 1;
    element.SetBigIndexNum((unsigned)m_triangles.size());
    for (size_t i = 0; i < m_triangles.size(); ++i)
        element.SetBigIndexValue((unsigned)i, m_triangles[i]);
    element.m_vOrigin = m_vOrigin;
}

void EKTriangleMesh::Draw(const EKDrawContext& context, const EKColor3& colour, float opacity)
{
    EKGraphicsDevice* device = context.GetDevice();
    if (!device || !m_pElement)
        return;
    const EKDrawContext::OriginScope scope(context, m_vOrigin);
    m_pElement->m_Color = colour;
    m_pElement->m_fOpacity = opacity;
    const bool translucent = colour.a * opacity < 1.0f;
    // Translucent faces must not hide what is drawn behind them later.
    if (translucent)
        device->SetDepthBufferWriteEnabled(0);
    device->Render(*m_pElement);
    if (translucent)
        device->SetDepthBufferWriteEnabled(1);
}

bool EKTriangleMesh::PickRay(const EKVec3d& origin, const EKVec3d& direction, double& t) const
{
    return EKRayHit::NearestTriangle(m_world.data(), m_triangles.data(), m_triangles.size(), origin, direction, t);
}

} // namespace EKC
