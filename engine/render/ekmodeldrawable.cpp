/*
 * Builds render elements from a model's meshes and draws and picks them. Build works out one
 * placement, or one for each instance, measures the box of all placed vertices, and shifts it so
 * that the aligned point lands on the geometry's position. A single model has its vertices baked
 * relative to m_vOrigin; an instanced one keeps mesh coordinates and a matrix for each copy, which
 * RenderCopies applies through the view. Build also writes every copy's triangles in world
 * coordinates for PickRay, so drawing and picking must change together.
 */
#include "ekmodeldrawable.h"

#include <algorithm>
#include <cmath>

#include "ekdrawcontext.h"
#include "ekentitystyle3d.h"
#include "ekfile.h"
#include "ekgeomodel.h"
#include "ekgraphicsdevice.h"
#include "ekmaterial.h"
#include "ekmath.h"
#include "ekmatrix4d.h"
#include "ekrayhit.h"
#include "ekrenderelement.h"
#include "eksimplemesh.h"
#include "ekspherecamera.h"
#include "ektexture.h"
#include "ektexturemanager.h"

namespace EKC {

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

// Matrices compose from left to right throughout: in a product such as scale * rotation, the
// leftmost factor acts on the vertex first.
EKVec3d Transform(const float* v, const EKMatrix4d& m)
{
    return EKVec3d(v[0], v[1], v[2]).MultiplyMatrix(m);
}

} // namespace

struct EKModelDrawable::Part
{
    EKRenderElement element;
    // The mesh's own look when no entity style overrides it.
    bool hasMaterial = false;
    EKColor3 colour{1.0f, 1.0f, 1.0f, 1.0f};
    // Set only when a texture was available and the mesh has a coordinate for each vertex; Draw
    // can still turn it off through the style.
    bool textured = false;
    bool colours = false;
};

// Defined here because Part is completed only in this file, and destroying m_parts needs the full
// type.
EKModelDrawable::EKModelDrawable() = default;
EKModelDrawable::~EKModelDrawable() = default;

void EKModelDrawable::Build(const EKGeometry& geometry, const EKDrawContext& context)
{
    // Emptied before the checks below, so an early return leaves no parts, and Draw and PickRay
    // then stop at once.
    m_parts.clear();
    m_world.clear();
    m_triangles.clear();
    m_dRadius = 0.0;
    const auto* model = dynamic_cast<const EKGeoModel*>(&geometry);
    if (!model)
        return;
    const EKPoint3d position = model->GetPosition();
    m_vOrigin = context.ToWorld(position.x, position.y, position.z, model->GetAltitudeMode());

    const EKMatrix4d placement = EKMatrix4d::scale(model->GetScaleX(), model->GetScaleY(), model->GetScaleZ()) *
                                 EKMatrix4d::RotationXYZ(model->GetRotateX() * kDeg, model->GetRotateY() * kDeg,
                                                         model->GetRotateZ() * kDeg);
    // Turns the model's local axes to those at its position. At longitude 0, latitude 0 it is the
    // identity; at longitude 90, latitude 0 it is a quarter turn about Y alone.
    const EKMatrix4d globe = EKMatrix4d::RotationXYZ(-position.y * kDeg, position.x * kDeg, 0.0);
    // An instance model draws its meshes once per placement, each under the model's own.
    std::vector<EKMatrix4d> placements;
    const auto* instances = dynamic_cast<const EKGeoInstanceModel*>(model);
    const bool instanced = instances && instances->GetInstancesNum() > 0;
    // The instance matrix acts first and the model's scale and rotation after it. Testing
    // instanced in the condition keeps a null instances pointer from being used.
    for (int i = 0; instanced && i < instances->GetInstancesNum(); ++i)
        placements.push_back(instances->GetInstanceMatrix(i) * placement);
    if (!instanced)
        placements.push_back(placement);

    // The placed box decides the shift that puts the aligned point at the position.
    EKVec3d low(1e300, 1e300, 1e300), high(-1e300, -1e300, -1e300);
    const EKArray<EKSimpleMesh*>& meshes = model->GetMeshArray();
    for (int m = 0; m < meshes.GetSize(); ++m) {
        const EKSimpleMesh* mesh = meshes[m];
        if (!mesh || !mesh->GetVertices())
            continue;
        for (const EKMatrix4d& placed : placements) {
            const EKMatrix4d local = mesh->GetMatrix() * placed;
            for (uint32_t i = 0; i < mesh->GetVerticesCount(); ++i)
                EKMath::UpdateMaxMin(high, low, Transform(mesh->GetVertices() + 3 * i, local));
        }
    }
    // The box starts inside out, so it is still reversed if no mesh had a vertex to offer.
    if (low.x > high.x)
        return;
    const int align = model->GetAlign();
    // For a box from z 2 to 10, align 1 anchors at 6, align 2 at 10 and other values at 2. In x
    // and y the box is always centred.
    const double anchorZ = align == 1 ? (low.z + high.z) * 0.5 : (align == 2 ? high.z : low.z);
    const EKVec3d shift(-(low.x + high.x) * 0.5, -(low.y + high.y) * 0.5, -anchorZ);
    // The sphere's centre takes the same shift and turn as the vertices. With z from 2 to 10 and
    // the anchor at the bottom, it lies 6 - 2 = 4 along the local z axis from the origin.
    m_vCentre = m_vOrigin + (EKVec3d((low.x + high.x) * 0.5, (low.y + high.y) * 0.5, (low.z + high.z) * 0.5) + shift)
                                .MultiplyMatrix(globe);
    // Half the box diagonal: a box of 2 by 3 by 6 has a diagonal of 7 and a radius of 3.5.
    m_dRadius = (high - low).Length() * 0.5;

    // Left empty for a model without instances; RenderCopies and the picking loop below read that
    // as one copy whose placement is already in the vertices.
    m_instances.clear();
    if (instanced)
        for (const EKMatrix4d& placed : placements)
            m_instances.push_back(placed * EKMatrix4d::Translation(shift) * globe);

    // Without a device there is no texture manager, and the parts are built untextured.
    EKTextureManager* textures = context.GetDevice() ? context.GetDevice()->GetTextureManager() : nullptr;
    // Instances keep the meshes' own coordinates; the view places each of them.
    const EKMatrix4d rotationOnly =
        instanced ? EKMatrix4d() : EKMatrix4d(EKMatrix4d(placement.GetRotationMatrix()) * globe);
    for (int m = 0; m < meshes.GetSize(); ++m) {
        const EKSimpleMesh* mesh = meshes[m];
        if (!mesh || !mesh->GetVertices() || mesh->GetVerticesCount() == 0)
            continue;
        auto part = std::make_unique<Part>();
        EKRenderElement& e = part->element;
        const EKMatrix4d local =
            instanced ? mesh->GetMatrix() : mesh->GetMatrix() * placement * EKMatrix4d::Translation(shift) * globe;
        e.m_nPrimitiveType = mesh->GetOpType();
        e.m_nFrontFace = mesh->GetPolygonFrontFace();
        // Sizing the normals resizes the vertices too, so it comes before they are filled.
        const uint32_t vertexCount = mesh->GetVerticesCount();
        // Normals are used only when there is one for each vertex, as the loop below reads
        // vertexCount of them.
        const bool normals = mesh->GetNormals() && mesh->GetNormalCount() >= vertexCount;
        if (normals)
            e.SetNormalVertexNum(vertexCount);
        else
            e.SetVertexNum(vertexCount);
        for (uint32_t i = 0; i < vertexCount; ++i)
            e.SetVertexValue(i, Transform(mesh->GetVertices() + 3 * i, local));
        if (normals) {
            for (uint32_t i = 0; i < vertexCount; ++i) {
                // Transform treats its input as a point, so the matrix for normals must leave out
                // the shift, which would bend their direction.
                EKVec3d n = Transform(mesh->GetNormals() + 3 * i, rotationOnly);
                const double length = n.Length();
                // A zero normal is passed on as it is rather than divided by its length.
                e.SetNormalValue(i, length > 0.0 ? n / length : n);
            }
        }
        if (mesh->IsUseIndex() && mesh->GetIndexsCount() > 0) {
            e.m_bIndexed = 1;
            e.SetBigIndexNum(mesh->GetIndexsCount());
            for (uint32_t i = 0; i < mesh->GetIndexsCount(); ++i) {
                const uint32_t index = mesh->IsIndex32() ? mesh->GetIndexes32()[i] : mesh->GetIndexes16()[i];
                // An index past the end is pulled back to the last vertex: 9 in a mesh of 8
                // vertices becomes 7. The count is not zero here, since empty meshes were skipped
                // above, so the subtraction cannot wrap.
                e.SetBigIndexValue(i, std::min(index, mesh->GetVerticesCount() - 1));
            }
        }
        if (mesh->GetColors() && mesh->GetColorsCount() >= mesh->GetVerticesCount() &&
            (mesh->GetVertexOptions() & EKSimpleMesh::VO_COLORS)) {
            e.SetDiffuseColorNum(mesh->GetVerticesCount());
            for (uint32_t i = 0; i < mesh->GetVerticesCount(); ++i)
                e.SetDiffuseColorValue(i, mesh->GetColors()[i]);
            part->colours = true;
        }
        part->colour = mesh->GetSingleColor();
        if (const EKMaterial* material = model->GetMaterial(mesh->GetMaterialID())) {
            e.m_pMaterial = new EKMaterial(*material);
            part->hasMaterial = true;
            // The material's diffuse colour replaces the mesh's single colour, which remains the
            // fallback for meshes without a material.
            part->colour = material->GetDiffuse();
            const EKString& texPath = material->GetTexPath();
            if (textures && !texPath.IsEmpty() && mesh->GetTexCoords() &&
                mesh->GetTexCoordsCount() >= mesh->GetVerticesCount()) {
                const EKString path = EKFile::GetAbsolutePath(model->GetTexRelativePath(), texPath);
                EKTexture* texture = textures->GetTexture(path);
                // If the image cannot be loaded, the part stays untextured and is drawn in its
                // colour.
                if (texture && (texture->IsLoaded() || texture->LoadImageData(path))) {
                    auto* coords = new float[2 * mesh->GetVerticesCount()];
                    std::copy(mesh->GetTexCoords(), mesh->GetTexCoords() + 2 * mesh->GetVerticesCount(), coords);
                    e.AddTexCoordUnit(coords, (int)mesh->GetVerticesCount(), 1, 0, 2);
                    e.AddTextureUnit(texture, 0, EKVec3d(1, 1, 1), EKVec3d::ZERO, EKVec3d::ZERO, 1.0f, 0);
                    part->textured = true;
                }
            }
        }
        e.m_vOrigin = m_vOrigin;
        const uint32_t count = EKMath::ComputeTraingleNum(e.m_nVertexNum, e.m_nIndexNum, e.m_bIndexed != 0,
                                                          e.m_nPrimitiveType);
        // Picking meets every drawn copy.
        for (size_t copy = 0; copy < std::max<size_t>(m_instances.size(), 1); ++copy) {
            // Triangle indices count from the start of their own copy. A first part of 4 vertices
            // drawn three times gets bases 0, 4 and 8, and the next part starts at 12.
            const uint32_t base = (uint32_t)m_world.size();
            for (uint32_t i = 0; i < e.m_nVertexNum; ++i)
                m_world.push_back(m_vOrigin + (m_instances.empty() ? e.GetVertexValue(i)
                                                                   : e.GetVertexValue(i).MultiplyMatrix(m_instances[copy])));
            for (uint32_t k = 0; k < count; ++k) {
                uint32_t i0 = 0, i1 = 0, i2 = 0;
                // Triangles that refer to a vertex the element does not have are left out, so the
                // indices kept for picking stay within m_world.
                if (EKMath::GetTraingleVerticeIndex(k, i0, i1, i2, e.m_pIndices32, e.m_bIndexed != 0,
                                                    e.m_nPrimitiveType) &&
                    i0 < e.m_nVertexNum && i1 < e.m_nVertexNum && i2 < e.m_nVertexNum)
                    m_triangles.insert(m_triangles.end(), {base + i0, base + i1, base + i2});
            }
        }
        m_parts.push_back(std::move(part));
    }
}

void EKModelDrawable::Draw(const EKDrawContext& context, const EKGeometry& geometry, float opacity, bool highlight)
{
    EKGraphicsDevice* device = context.GetDevice();
    if (!device || m_parts.empty())
        return;
    // Null for a missing style or one of another kind; the meshes' own look is then used, without
    // lighting.
    const auto* style = dynamic_cast<const EKEntityStyle3D*>(geometry.GetStyle());
    const bool lighting = style && style->IsUsingLight();
    const EKDrawContext::OriginScope scope(context, m_vOrigin);
    if (lighting) {
        // The lights are placed in eye space, which replaces the view on the stack's top.
        device->SetDefaultLight();
        device->SetViewMatrix(context.ViewFor(m_vOrigin));
        device->SetDefaultLightEnable(1);
        device->SetLightingEnabled(1);
    }
    for (auto& part : m_parts) {
        EKRenderElement& e = part->element;
        const bool single = style && style->IsUsingSingleColor();
        const bool textured = part->textured && (!style || style->IsUsingTexture());
        uint32_t flags = 0;
        if (textured)
            flags |= EKRenderElement::RF_TEXTURED;
        // A plain unlit mesh gets the constant colour, one with vertex colours the diffuse array,
        // and a lit one with a material is coloured by the material. A single colour from the
        // style overrides all three but keeps the texture flag.
        if (single || (!part->colours && !(lighting && part->hasMaterial)))
            flags |= EKRenderElement::RF_CONSTANT_COLOR;
        else if (part->colours)
            flags |= EKRenderElement::RF_DIFFUSE_COLORS;
        if (lighting && part->hasMaterial && !single)
            flags |= EKRenderElement::RF_MATERIAL;
        e.m_nRenderFlags = flags;
        // White keeps the constant colour from tinting the texture, while the part's alpha still
        // counts.
        e.m_Color = single ? style->GetSingleColor() : (textured ? EKColor3(1, 1, 1, part->colour.a) : part->colour);
        e.m_fOpacity = opacity;
        // Elements live on between frames, so the style's face and polygon mode are applied for
        // this draw only and put back at the end. Flags, colour and opacity need no restoring, as
        // each draw sets them again.
        const int front = e.m_nFrontFace;
        const int polygonMode = e.m_nPolygonMode;
        if (style) {
            e.m_nPolygonMode = style->GetPolygonMode();
            if (style->IsUsingBothFace())
                e.m_nFrontFace = 1;
        }
        RenderCopies(context, e);
        // The highlight is a second pass over the same geometry in plain yellow, without texture,
        // lighting material or vertex colours.
        if (highlight) {
            e.m_nRenderFlags = EKRenderElement::RF_CONSTANT_COLOR;
            e.m_Color = EKColor3(1.0f, 1.0f, 0.0f, 1.0f);
            e.m_nPolygonMode = 2;
            e.m_nFrontFace = 1;
            device->SetLineWidth(2.0);
            RenderCopies(context, e);
            device->SetLineWidth(1.0);
        }
        e.m_nFrontFace = front;
        e.m_nPolygonMode = polygonMode;
    }
    if (lighting) {
        device->SetLightingEnabled(0);
        device->SetDefaultLightEnable(0);
    }
    // The device's polygon mode is left as the last mesh set it.
    device->SetPolygonMode(PM_SOLID);
}

// Draw must have checked the device and opened the origin scope first; neither is done here.
void EKModelDrawable::RenderCopies(const EKDrawContext& context, EKRenderElement& element) const
{
    EKGraphicsDevice* device = context.GetDevice();
    if (m_instances.empty()) {
        device->Render(element);
        return;
    }
    // One vertex buffer for every copy: the view moves instead.
    const EKMatrix4d view = context.ViewFor(m_vOrigin);
    for (const EKMatrix4d& instance : m_instances) {
        // The copy's matrix acts first, taking mesh coordinates to offsets from m_vOrigin, and the
        // view follows.
        device->SetViewMatrix(instance * view);
        device->Render(element);
    }
    // Puts back the plain view, so the last copy's placement does not stay on the device after the
    // loop.
    device->SetViewMatrix(view);
}

bool EKModelDrawable::PickRay(const EKVec3d& origin, const EKVec3d& direction, double& t) const
{
    double sphere = 0.0;
    // The bounding sphere rejects most misses before the triangles are searched. Its own distance
    // is dropped; t comes from the nearest triangle, so a ray may pass this test and still miss.
    if (m_parts.empty() || !EKRayHit::Sphere(origin, direction, m_vCentre, m_dRadius, sphere))
        return false;
    return EKRayHit::NearestTriangle(m_world.data(), m_triangles.data(), m_triangles.size(), origin, direction, t);
}

} // namespace EKC
