/*
 * Keeps a triangle mesh in two forms: double world points for picking, and a render element with
 * vertices relative to the first point. Set() builds both, MoveVertex() changes both, and texture
 * coordinates must follow Set() because it clears them.
 */
#include "ektrianglemesh.h"

#include <algorithm>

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
    m_bTexCoords = false;
    m_pTexture = nullptr;
}

void EKTriangleMesh::Set(std::vector<EKVec3d> world, std::vector<uint32_t> triangles)
{
    Clear();
    if (world.empty() || triangles.size() < 3)
        return;
    m_world = std::move(world);
    m_triangles = std::move(triangles);
    // Offsets from a nearby point keep float precision: around 6,400,000 a float moves in steps of
    // 0.5. Draw() hands the same origin to the context.
    m_vOrigin = m_world.front();
    MakeElement();
}

void EKTriangleMesh::MoveVertex(size_t i, const EKVec3d& world)
{
    if (i >= m_world.size() || !m_pElement)
        return;
    // The origin stays where Set() put it, even when point 0 itself moves.
    m_world[i] = world;
    m_pElement->SetVertexValue((unsigned)i, world - m_vOrigin);
    m_pElement->m_VBO.SetVexticesNeedUpdate(1);
}

void EKTriangleMesh::MakeElement()
{
    // A new element has neither coordinates nor texture, so both records are reset and the next
    // Draw() attaches the texture again.
    m_bTexCoords = false;
    m_pTexture = nullptr;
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

void EKTriangleMesh::SetTexCoords(const std::vector<float>& coords)
{
    if (!m_pElement || coords.size() != 2 * m_world.size())
        return;
    // The element's buffers keep what they were first given: new coordinates need a new one.
    if (m_bTexCoords)
        MakeElement();
    auto* data = new float[coords.size()];
    std::copy(coords.begin(), coords.end(), data);
    m_pElement->AddTexCoordUnit(data, (int)m_world.size(), 1, 0, 2);
    m_bTexCoords = true;
}

void EKTriangleMesh::Draw(const EKDrawContext& context, const EKColor3& colour, float opacity, EKTexture* texture)
{
    EKGraphicsDevice* device = context.GetDevice();
    if (!device || !m_pElement)
        return;
    // Without coordinates the texture is ignored and the mesh is drawn in plain colour.
    if (!m_bTexCoords)
        texture = nullptr;
    // Texture units are rebuilt only when the pointer differs from the last draw.
    if (texture != m_pTexture) {
        m_pElement->ClearTextureUnits();
        if (texture)
            m_pElement->AddTextureUnit(texture, 0, EKVec3d(1, 1, 1), EKVec3d::ZERO, EKVec3d::ZERO, 1.0f, 0);
        m_pTexture = texture;
    }
    m_pElement->m_nRenderFlags =
        EKRenderElement::RF_CONSTANT_COLOR | (texture ? EKRenderElement::RF_TEXTURED : 0u);
    // The scope must last until Render() has run, as the vertices are offsets from this origin.
    const EKDrawContext::OriginScope scope(context, m_vOrigin);
    m_pElement->m_Color = colour;
    m_pElement->m_fOpacity = opacity;
    const bool translucent = colour.a * opacity < 1.0f;
    // Translucent faces must not hide what is drawn behind them later.
    if (translucent)
        device->SetDepthBufferWriteEnabled(0);
    device->Render(*m_pElement);
    // Depth writing is switched back on for whatever is drawn next.
    if (translucent)
        device->SetDepthBufferWriteEnabled(1);
}

bool EKTriangleMesh::PickRay(const EKVec3d& origin, const EKVec3d& direction, double& t) const
{
    // Works on the world points, so picking needs no device and no earlier draw.
    return EKRayHit::NearestTriangle(m_world.data(), m_triangles.data(), m_triangles.size(), origin, direction, t);
}

} // namespace EKC
