/*
 * Turns several scene nodes into one node with fewer triangles or smaller textures. DoReduce
 * measures the inputs and picks a path: small ones go to DoReduce2, which scales the images and
 * moves the meshes and materials over unsimplified, while larger ones go to DoReduce1, which joins
 * and simplifies the geometry and bakes a single texture. Both paths append to the caller's
 * material list, so mesh material indices have to be offset by what it already holds.
 */
#include "eksimplygon.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

#include "ekfile.h"
#include "ekmeshreduction.h"
#include "ekspnode.h"

namespace EKC {

namespace {

constexpr int kSmallImage = 32;
constexpr int kScaleFilter = 1;
constexpr float kMostTriangles = 5000.0f;

// Counts the node and all its descendants; indices beyond a multiple of three are dropped per
// mesh, so 100 indices give 33 triangles.
uint32_t TreeTriangles(const EKSPNode& node)
{
    uint32_t triangles = 0;
    for (int i = 0; i < node.GetMeshes().GetSize(); ++i)
        if (const EKSPNodeMesh* mesh = node.GetMeshes()[i])
            triangles += mesh->GetIndexCount() / 3;
    for (int i = 0; i < node.GetChildren().GetSize(); ++i)
        if (const EKSPNode* child = node.GetChildren()[i])
            triangles += TreeTriangles(*child);
    return triangles;
}

const EKSImgUnit* FirstImage(const EKSPNodeMat* material)
{
    return material != nullptr && material->m_images.GetSize() > 0 ? material->m_images[0] : nullptr;
}

} // namespace

struct EKSimplygon::InputInfo
{
    uint32_t textured = 0;
    uint32_t widthSum = 0;
    uint32_t heightSum = 0;
    uint32_t areaSum = 0;
    uint32_t triangles = 0;
    // The largest first image among the textured materials.
    int largestWidth = 0;
    int largestHeight = 0;
};

// Textures are measured on the input node's own materials, triangles over its whole tree. An image
// used by two materials counts twice.
EKSimplygon::InputInfo EKSimplygon::Measure(const EKArray<EKSPNode*>& inputs)
{
    InputInfo info;
    for (int n = 0; n < inputs.GetSize(); ++n)
    {
        const EKSPNode* node = inputs[n];
        if (node == nullptr)
            continue;
        for (int m = 0; m < node->GetMaterials().GetSize(); ++m)
        {
            const EKSImgUnit* image = FirstImage(node->GetMaterials()[m]);
            if (image == nullptr)
                continue;
            ++info.textured;
            info.widthSum += uint32_t(image->m_nWidth);
            info.heightSum += uint32_t(image->m_nHeight);
            info.areaSum += uint32_t(image->m_nWidth) * uint32_t(image->m_nHeight);
            // Width and height are maximised separately, so images of 1024 x 256 and 512 x 512
            // give 1024 x 512, a size neither of them has.
            info.largestWidth = std::max(info.largestWidth, image->m_nWidth);
            info.largestHeight = std::max(info.largestHeight, image->m_nHeight);
        }
        info.triangles += TreeTriangles(*node);
    }
    return info;
}

bool EKSimplygon::DoReduce(EKSPNode*& out, EKArray<EKSPNodeMat*>& materials, EKArray<EKSPNode*>& inputs, float ratio)
{
    out = nullptr;
    const InputInfo info = Measure(inputs);
    if (info.triangles < 1)
        return false;
    // Both limits have to hold: few triangles with large textures still take the baking path.
    if (info.triangles < uint32_t(m_nTriangleLimit) &&
        info.areaSum < uint32_t(m_nImgWidthLimit) * uint32_t(m_nImgHeightLimit))
    {
        // At least one triangle was counted, so some input is not null and out is sure to be set.
        DoReduce2(out, materials, inputs, ratio);
        return true;
    }
    // The bake keeps the caller's ratio; only the geometry is capped.
    int width = info.largestWidth;
    int height = info.largestHeight;
    // A lone texture shrinks with the ratio, 1024 at 0.5 becoming 512; with several, the largest
    // sides go to the bake unscaled.
    if (info.textured == 1)
    {
        width = int(float(width) * ratio);
        height = int(float(height) * ratio);
    }
    float target = ratio;
    // For 20000 triangles at ratio 0.5 the result would be 10000, above the cap, so the target
    // becomes 5000 / 20000 = 0.25.
    if (float(info.triangles) * ratio > kMostTriangles)
        target = float(double(kMostTriangles) / double(info.triangles));
    return DoReduce1(out, materials, inputs, target, width, height);
}

void EKSimplygon::DoReduce2(EKSPNode*& out, EKArray<EKSPNodeMat*>& materials, EKArray<EKSPNode*>& inputs, float ratio)
{
    out = nullptr;
    for (int n = 0; n < inputs.GetSize(); ++n)
    {
        EKSPNode* node = inputs[n];
        if (node == nullptr)
            continue;
        if (out == nullptr)
            out = new EKSPNode;
        // Read before this node's materials are added: with three already in the list, the node's
        // material 1 ends up at index 4.
        const int base = materials.GetSize();
        EKArray<EKSPNodeMat*>& own = node->GetMaterials();
        for (int m = 0; m < own.GetSize(); ++m)
        {
            EKSPNodeMat* material = own[m];
            EKSImgUnit* image = material != nullptr && material->m_images.GetSize() > 0 ? material->m_images[0] : nullptr;
            // An image is scaled when either side exceeds 32, so 64 x 16 at 0.5 becomes 32 x 8 and
            // 32 x 32 stays as it is. Further images of a material are not touched.
            if (image != nullptr && !image->m_pixels.empty() &&
                (image->m_nWidth > kSmallImage || image->m_nHeight > kSmallImage))
                image->Scale(int(float(image->m_nWidth) * ratio), int(float(image->m_nHeight) * ratio), kScaleFilter);
            // Null materials are added as well, since skipping one would shift the indices of
            // those after it.
            materials.Add(material);
        }
        // The caller's list holds these pointers now, so the input node must not keep them too.
        own.RemoveAll();
        ReduceMergeNode1(*out, *node, base);
    }
}

// Flattens the tree: meshes from any depth move into out, and the emptied nodes stay with the
// input. Children share the base of their top node, so their material indices are taken to refer
// to that node's materials.
void EKSimplygon::ReduceMergeNode1(EKSPNode& out, EKSPNode& node, int base)
{
    EKBSphere sphere = out.GetBoundingSphere();
    sphere.ExpandBy(node.GetBoundingSphere());
    out.SetBoundingSphere(sphere);
    EKArray<EKSPNodeMesh*>& meshes = node.GetMeshes();
    for (int i = 0; i < meshes.GetSize(); ++i)
    {
        EKSPNodeMesh* mesh = meshes[i];
        if (mesh == nullptr)
            continue;
        // A mesh without a material keeps none rather than taking the one before base.
        if (mesh->m_nMatIndex >= 0)
            mesh->m_nMatIndex += base;
        out.GetMeshes().Add(mesh);
    }
    meshes.RemoveAll();
    for (int i = 0; i < node.GetChildren().GetSize(); ++i)
        if (EKSPNode* child = node.GetChildren()[i])
            ReduceMergeNode1(out, *child, base);
}

bool EKSimplygon::DoReduce1(EKSPNode*& out, EKArray<EKSPNodeMat*>& materials, EKArray<EKSPNode*>& inputs,
                            float targetRatio, int bakeWidth, int bakeHeight)
{
    out = nullptr;
    try
    {
        EKJoinedMesh joined;
        JoinMeshes(inputs, joined);
        // Simplifying comes before the bake so that the atlas is laid out for the triangles that
        // remain.
        SimplifyJoined(joined, targetRatio);
        EKBakedAtlas atlas;
        if (!BakeAtlas(joined, bakeWidth, bakeHeight, atlas))
        {
            EKFile::WriteLogInfo("EKSimplygon: the materials do not fit a %d x %d atlas", atlas.width, atlas.height);
            return false;
        }
        auto material = std::make_unique<EKSPNodeMat>();
        for (float* colour : {material->m_ambient, material->m_diffuse, material->m_specular})
            std::fill(colour, colour + 4, 1.0f);
        material->m_fShininess = 0.0f;
        auto image = std::make_unique<EKSImgUnit>();
        image->m_nWidth = atlas.width;
        image->m_nHeight = atlas.height;
        image->m_nFormat = 20;
        image->m_strExt = ".jpg";
        image->m_pixels = std::move(atlas.pixels);
        material->m_images.Add(image.release());

        std::unique_ptr<EKSPNode> node;
        // If no triangle is left, out stays null although the call answers true and still adds the
        // material, so callers have to check out.
        if (!joined.indices.empty())
        {
            // The UVs are per vertex here; the builder takes them per corner.
            std::vector<float> cornerUVs(joined.indices.size() * 2);
            for (size_t i = 0; i < joined.indices.size(); ++i)
            {
                // A corner that refers to vertex 7 copies values 14 and 15 of the joined UVs.
                cornerUVs[2 * i] = joined.uvs[2 * size_t(joined.indices[i])];
                cornerUVs[2 * i + 1] = joined.uvs[2 * size_t(joined.indices[i]) + 1];
            }
            // The list size before the Add below is the index the new material will take, so the
            // two must stay in this order.
            node = ReducedGeometryToNode(joined.positions, joined.indices, &cornerUVs, materials.GetSize());
        }
        // Nothing before this changes the caller's list, so a failure leaves it as it was.
        // Ownership is released after the Add, so the material is still freed if the Add throws.
        materials.Add(material.get());
        material.release();
        out = node.release();
        return true;
    }
    catch (const std::bad_alloc&)
    {
        EKFile::WriteLogInfo("EKSimplygon: no memory left to reduce the meshes");
        out = nullptr;
        return false;
    }
}

} // namespace EKC
