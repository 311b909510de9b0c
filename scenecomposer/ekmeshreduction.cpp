/*
 * Gathers the meshes of several node trees into one indexed mesh, thins it with meshoptimizer and
 * turns position and index arrays back into a node. JoinMeshes fills the parallel arrays of
 * EKJoinedMesh, in which entry v of the positions, UVs and materials describes the same vertex,
 * and SimplifyJoined shrinks them in place. Each step must keep those arrays equally long.
 * ReducedGeometryToNode takes plain arrays instead, so its caller chooses the UVs and the single
 * material.
 */
#include "ekmeshreduction.h"

#include <meshoptimizer.h>

#include <cmath>

#include "ekbbox.h"
#include "ekspnode.h"

namespace EKC {

namespace {

// meshoptimizer measures this error relative to the mesh's extent, so the careful pass may move
// the surface by about 1 % of it, while 1.0 below hardly limits the sloppy pass.
constexpr float kCarefulError = 1e-2f;
constexpr float kSloppyError = 1.0f;
constexpr double kAboveTarget = 1.1;
constexpr double kSameUV = 1e-10;

void JoinMesh(const EKSPNodeMesh& mesh, int material, EKJoinedMesh& joined)
{
    const uint32_t n = mesh.GetVertexCount();
    if (n == 0)
        return;
    // Read before the positions are appended, because VertexCount is derived from them. With 100
    // vertices already joined, this mesh's index 5 becomes 105.
    const uint32_t first = joined.VertexCount();
    joined.positions.insert(joined.positions.end(), mesh.m_vertices.begin(), mesh.m_vertices.begin() + 3 * size_t(n));
    const std::vector<float>* uvs = mesh.m_texCoords.empty() ? nullptr : &mesh.m_texCoords[0];
    for (uint32_t v = 0; v < n; ++v)
    {
        // Tested for each vertex, so a UV layer that is too short still yields two floats per
        // vertex, with zeros for the rest.
        const bool has = uvs != nullptr && uvs->size() >= 2 * size_t(v) + 2;
        joined.uvs.push_back(has ? (*uvs)[2 * size_t(v)] : 0.0f);
        joined.uvs.push_back(has ? (*uvs)[2 * size_t(v) + 1] : 0.0f);
    }
    joined.materials.insert(joined.materials.end(), n, material);
    // Leaves out an incomplete last triangle: 8 indices count as 6.
    const uint32_t count = mesh.GetIndexCount() / 3 * 3;
    for (uint32_t t = 0; t < count; t += 3)
    {
        uint32_t corner[3];
        for (int k = 0; k < 3; ++k)
            corner[k] = mesh.m_indices32.empty() ? mesh.m_indices16[t + k] : mesh.m_indices32[t + k];
        // Once shifted by first, such an index could point at a vertex of another mesh.
        if (corner[0] >= n || corner[1] >= n || corner[2] >= n)
            continue;
        for (uint32_t c : corner)
            joined.indices.push_back(first + c);
    }
}

// base stays the same down the whole tree: meshes of child nodes also index the materials of the
// input node at the top.
void JoinTree(const EKSPNode& node, int base, EKJoinedMesh& joined)
{
    for (int i = 0; i < node.GetMeshes().GetSize(); ++i)
        if (const EKSPNodeMesh* mesh = node.GetMeshes()[i])
            JoinMesh(*mesh, mesh->m_nMatIndex >= 0 ? base + mesh->m_nMatIndex : -1, joined);
    for (int i = 0; i < node.GetChildren().GetSize(); ++i)
        if (const EKSPNode* child = node.GetChildren()[i])
            JoinTree(*child, base, joined);
}

// Rebuilds one vertex array in the new order, tuple values per vertex. remap has an entry for
// every old vertex, and unique is the number of vertices kept.
template <class T>
void Remap(std::vector<T>& values, size_t tuple, size_t vertices, size_t unique, const std::vector<unsigned>& remap)
{
    std::vector<T> out(unique * tuple);
    meshopt_remapVertexBuffer(out.data(), values.data(), vertices, tuple * sizeof(T), remap.data());
    values.swap(out);
}

} // namespace

void JoinMeshes(const EKArray<EKSPNode*>& inputs, EKJoinedMesh& joined)
{
    // Index in materialTable of the current input's first material. After an input with 3
    // materials, index 1 of the next one becomes 4.
    int base = 0;
    for (int n = 0; n < inputs.GetSize(); ++n)
    {
        const EKSPNode* node = inputs[n];
        if (node == nullptr)
            continue;
        for (int m = 0; m < node->GetMaterials().GetSize(); ++m)
            joined.materialTable.push_back(node->GetMaterials()[m]);
        JoinTree(*node, base, joined);
        base += node->GetMaterials().GetSize();
    }
}

void SimplifyJoined(EKJoinedMesh& joined, float ratio)
{
    const size_t vertices = joined.VertexCount();
    const size_t triangles = joined.indices.size() / 3;
    // Rounded down to whole triangles: 1000 triangles at a ratio of 0.25 give 750 indices.
    const size_t target = 3 * size_t(std::floor(double(triangles) * double(ratio)));
    std::vector<unsigned> reduced(joined.indices.size());
    size_t count = 0;
    if (!joined.indices.empty())
    {
        // This pass keeps the topology and stops at its error limit, so it can end well above the
        // target. For 750 indices, a result up to 825 is accepted.
        count = meshopt_simplify(reduced.data(), joined.indices.data(), joined.indices.size(), joined.positions.data(),
                                 vertices, 3 * sizeof(float), target, kCarefulError, 0, nullptr);
        // Starts again from the joined indices, not from the careful result, which it overwrites.
        if (double(count) > kAboveTarget * double(target))
            count = meshopt_simplifySloppy(reduced.data(), joined.indices.data(), joined.indices.size(),
                                           joined.positions.data(), vertices, 3 * sizeof(float), target, kSloppyError,
                                           nullptr);
    }
    reduced.resize(count);
    std::vector<unsigned> remap(vertices);
    // Numbers the vertices in order of first use and leaves out those no triangle uses. The
    // indices and all three vertex arrays must go through this same remap.
    const size_t unique = meshopt_optimizeVertexFetchRemap(remap.data(), reduced.data(), reduced.size(), vertices);
    meshopt_remapIndexBuffer(reduced.data(), reduced.data(), reduced.size(), remap.data());
    if (vertices > 0)
    {
        Remap(joined.positions, 3, vertices, unique, remap);
        Remap(joined.uvs, 2, vertices, unique, remap);
        Remap(joined.materials, 1, vertices, unique, remap);
    }
    joined.indices.assign(reduced.begin(), reduced.end());
}

std::unique_ptr<EKSPNode> ReducedGeometryToNode(const std::vector<float>& positions,
                                                const std::vector<uint32_t>& indices,
                                                const std::vector<float>* cornerUVs, int materialIndex)
{
    const size_t vertices = positions.size() / 3;
    const size_t corners = indices.size() / 3 * 3;
    if (vertices == 0 || corners == 0)
        return nullptr;
    // Checked for all corners first, since the indices subscript made and positions below. One bad
    // index rejects the whole geometry, whereas JoinMesh drops just the triangle.
    for (size_t c = 0; c < corners; ++c)
        if (indices[c] >= vertices)
            return nullptr;
    auto mesh = std::make_unique<EKSPNodeMesh>();
    mesh->m_nMatIndex = materialIndex;
    mesh->m_nPrimitiveType = 4;
    if (cornerUVs != nullptr && cornerUVs->size() >= 2 * corners)
    {
        // Per position, the output vertices made for it so far.
        std::vector<std::vector<uint32_t>> made(vertices);
        std::vector<float> uvs;
        std::vector<uint32_t> out(corners);
        // If position 7 has corners with UVs (0, 0), (0, 0) and (0.5, 0), the first two share an
        // output vertex and the third gets its own. Positions without a corner are not copied.
        for (size_t c = 0; c < corners; ++c)
        {
            const uint32_t id = indices[c];
            const float u = (*cornerUVs)[2 * c], v = (*cornerUVs)[2 * c + 1];
            uint32_t found = UINT32_MAX;
            for (uint32_t candidate : made[id])
                if (std::fabs(double(uvs[2 * size_t(candidate)]) - u) < kSameUV &&
                    std::fabs(double(uvs[2 * size_t(candidate) + 1]) - v) < kSameUV)
                {
                    found = candidate;
                    break;
                }
            if (found == UINT32_MAX)
            {
                found = uint32_t(mesh->m_vertices.size() / 3);
                mesh->m_vertices.insert(mesh->m_vertices.end(), positions.begin() + 3 * size_t(id),
                                        positions.begin() + 3 * size_t(id) + 3);
                uvs.push_back(u);
                uvs.push_back(v);
                made[id].push_back(found);
            }
            out[c] = found;
        }
        mesh->SetIndices32(std::move(out));
        mesh->m_texCoords.push_back(std::move(uvs));
    }
    else
    {
        mesh->m_vertices = positions;
        std::vector<uint32_t> out(indices.begin(), indices.begin() + corners);
        // With 65,535 vertices the highest index is 65,534, which still fits in 16 bits.
        if (vertices <= 0xFFFF)
            mesh->SetIndices16(std::vector<uint16_t>(out.begin(), out.end()));
        else
            mesh->SetIndices32(std::move(out));
    }
    EKBBox box;
    // Measured on the output vertices, so positions dropped by the UV split do not enlarge the
    // bounds.
    for (size_t i = 0; i + 2 < mesh->m_vertices.size(); i += 3)
        box.Merge(EKVec3d(mesh->m_vertices[i], mesh->m_vertices[i + 1], mesh->m_vertices[i + 2]));
    EKBSphere sphere;
    sphere.SetEmpty();
    sphere.ExpandBy(box);
    auto node = std::make_unique<EKSPNode>();
    node->SetBoundingSphere(sphere);
    node->SetRangeMode(1);
    // The unique_ptr gives the mesh up here; from now on the node's list holds it.
    node->GetMeshes().Add(mesh.release());
    return node;
}

} // namespace EKC
