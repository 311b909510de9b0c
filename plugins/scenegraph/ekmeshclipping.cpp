/*
 * Cuts mesh triangles to a rectangle in texture space and appends the pieces to a render element.
 * ClipPageLODNodeToTile chooses or creates the element, and ClipBinMeshToRenderElement does the
 * cutting. The element's arrays are loaded into ElementArrays, grown there and written back by
 * PutBack at the end, so the element itself is untouched while triangles are processed. Calls can
 * follow one another on the same element, each adding to what the earlier ones left.
 */
#include "ekmeshclipping.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "ekbinmodelnode.h"
#include "ekfeaturepagelodnode.h"
#include "ekleveltexcoordunit.h"
#include "ekmath.h"
#include "ekrenderelement.h"
#include "ekrenderelementlist.h"

namespace EKC {

namespace {

constexpr int kTriangles = 4;

// The element's vertices, normals, first texture coordinates and indices, grown in vectors and
// put back once.
struct ElementArrays
{
    std::vector<float> vertices;
    std::vector<float> normals;
    std::vector<float> texCoords;
    std::vector<uint32_t> indices;

    explicit ElementArrays(const EKRenderElement& e)
    {
        const size_t n = e.m_pVertices != nullptr ? e.m_nVertexNum : 0;
        vertices.assign(e.m_pVertices, e.m_pVertices + 3 * n);
        if (e.m_pNormals != nullptr && e.m_nNormalNum == n)
            normals.assign(e.m_pNormals, e.m_pNormals + 3 * n);
        if (const float* coords = e.GetTexCoordUnitDataPointer(0))
            if (e.GetTexCoordUnit(0)->m_nComponents == 2 && e.GetTexCoordUnit(0)->m_nCount == n)
                texCoords.assign(coords, coords + 2 * n);
        // Coordinates that are absent, not two per vertex or of another count are replaced by
        // zeros, so that appended pairs still line up with their vertices.
        texCoords.resize(2 * n, 0.0f);
        if (e.m_pIndices32 != nullptr)
            indices.assign(e.m_pIndices32, e.m_pIndices32 + e.m_nIndexNum);
        else if (e.m_pIndices16 != nullptr)
            indices.assign(e.m_pIndices16, e.m_pIndices16 + e.m_nIndexNum);
    }

    void PutBack(EKRenderElement& e) const
    {
        // The sizes must be set before the copies, which write through the element's pointers
        // without checking any length.
        const unsigned n = unsigned(vertices.size() / 3);
        if (normals.empty())
            e.SetTexVertexNum(n, 2);
        else
            e.SetTexNormalVertexNum(n, 2);
        std::copy(vertices.begin(), vertices.end(), e.m_pVertices);
        std::copy(normals.begin(), normals.end(), e.m_pNormals);
        std::copy(texCoords.begin(), texCoords.end(), e.GetTexCoordUnitDataPointer(0));
        // The list goes back as 32-bit even when it was read from 16-bit indices.
        e.SetBigIndexNum(unsigned(indices.size()));
        std::copy(indices.begin(), indices.end(), e.m_pIndices32);
        e.m_bIndexed = 1;
    }
};

uint32_t SourceIndex(const EKBinMesh& mesh, size_t i)
{
    return mesh.m_nIndexKind == EKBinMesh::INDEX_32 ? mesh.m_indices32[i] : mesh.m_indices16[i];
}

EKVec3d Triple(const std::vector<float>& floats, uint32_t i)
{
    return EKVec3d(floats[3 * size_t(i)], floats[3 * size_t(i) + 1], floats[3 * size_t(i) + 2]);
}

float Unit(double value)
{
    return float(std::clamp(value, 0.0, 1.0));
}

} // namespace

void ClipPageLODNodeToTile(EKFeaturePageLODNode* node, const EKBinMesh* mesh, float tuMin, float tvMin, float tuMax,
                           float tvMax, float cuMin, float cvMin, float cuMax, float cvMax)
{
    if (node == nullptr || mesh == nullptr)
        return;
    EKRenderElementList& elements = node->GetRenderElementList();
    if (!elements.GetElements().empty())
    {
        ClipBinMeshToRenderElement(elements.GetElements().front(), mesh, tuMin, tvMin, tuMax, tvMax, cuMin, cvMin,
                                   cuMax, cvMax);
        return;
    }
    // A tile that nothing falls on keeps no element, so it is written without material.
    auto element = std::make_unique<EKRenderElement>();
    element->m_nPrimitiveType = kTriangles;
    ClipBinMeshToRenderElement(element.get(), mesh, tuMin, tvMin, tuMax, tvMax, cuMin, cvMin, cuMax, cvMax);
    // The count is the one PutBack set, 0 when no triangle reached the rectangle. The list takes
    // over a filled element; an empty one is freed by unique_ptr.
    if (element->m_nVertexNum > 0)
        elements.AddTail(element.release());
}

void ClipBinMeshToRenderElement(EKRenderElement* element, const EKBinMesh* mesh, float tuMin, float tvMin,
                                float tuMax, float tvMax, float cuMin, float cvMin, float cuMax, float cvMax)
{
    if (element == nullptr || mesh == nullptr || mesh->m_texCoords.empty())
        return;
    const std::vector<float>& vertices = mesh->m_vertices.m_floats;
    const std::vector<float>& uv = mesh->m_texCoords.front().m_floats;
    const uint32_t vertexCount = uint32_t(vertices.size() / 3);
    const bool hasNormals = mesh->m_normals.m_floats.size() >= vertices.size() && !vertices.empty();
    ElementArrays out(*element);
    // Normals go along only when the element has them for every vertex so far.
    const bool keepNormals = hasNormals && out.normals.size() == out.vertices.size();
    // Normals exist for every vertex or for none: one mesh without them drops those already in the
    // element, and once it holds vertices later calls add none either.
    if (!keepNormals)
        out.normals.clear();

    // Both outlines are closed by repeating the first point: five points for the rectangle, four
    // for a triangle through corner[c % 3].
    const EKPoint2d clip[5] = {{cuMin, cvMin}, {cuMax, cvMin}, {cuMax, cvMax}, {cuMin, cvMax}, {cuMin, cvMin}};
    const double du = double(tuMax) - tuMin;
    const double dv = double(tvMax) - tvMin;
    // Here -1 marks a mesh vertex not yet in the output; 0 is a valid place, hence the test for >=
    // 0 below.
    std::vector<int64_t> vertexMap(vertexCount, -1);
    std::vector<EKPoint2d> clippedUV;
    std::vector<EKVec3d> clippedPoints, clippedNormals;
    std::vector<uint32_t> polygon;
    // Drops an incomplete last triangle: 7 indices are handled as 6.
    const size_t indexCount = mesh->GetIndexCount() / 3 * 3;
    for (size_t t = 0; t < indexCount; t += 3)
    {
        uint32_t corner[3];
        for (int c = 0; c < 3; ++c)
            corner[c] = SourceIndex(*mesh, t + size_t(c));
        // Skips a triangle that points past the vertices or coordinates. A highest index of 5
        // needs 12 coordinate floats, as 2 * 5 + 1 = 11 must be below the size.
        if (corner[0] >= vertexCount || corner[1] >= vertexCount || corner[2] >= vertexCount ||
            2 * size_t(std::max({corner[0], corner[1], corner[2]})) + 1 >= uv.size())
            continue;
        EKPoint2d subject[4];
        EKVec3d points[4], normals[4];
        for (int c = 0; c < 4; ++c)
        {
            const uint32_t v = corner[c % 3];
            subject[c] = EKPoint2d(uv[2 * size_t(v)], uv[2 * size_t(v) + 1]);
            points[c] = Triple(vertices, v);
            normals[c] = keepNormals ? Triple(mesh->m_normals.m_floats, v) : EKVec3d();
        }
        const int k = EKMath::PolygonClip(subject, 4, clip, 5, clippedUV, points, keepNormals ? normals : nullptr,
                                          clippedPoints, clippedNormals);
        if (k < 3)
            continue;
        polygon.assign(size_t(k), 0);
        for (int p = 0; p < k; ++p)
        {
            // The value 3 stands for a point made by the clip. A kept corner is recognised by
            // exact equality, which relies on the clip passing its position through unchanged.
            int source = 3;
            for (int c = 0; c < 3 && source == 3; ++c)
                if (clippedPoints[size_t(p)] == points[c])
                    source = c;
            int64_t* mapped = source < 3 ? &vertexMap[corner[source]] : nullptr;
            if (mapped != nullptr && *mapped >= 0)
            {
                polygon[size_t(p)] = uint32_t(*mapped);
                continue;
            }
            const uint32_t added = uint32_t(out.vertices.size() / 3);
            const EKVec3d& position = clippedPoints[size_t(p)];
            out.vertices.insert(out.vertices.end(), {float(position.x), float(position.y), float(position.z)});
            if (keepNormals)
            {
                const EKVec3d& normal = clippedNormals[size_t(p)];
                out.normals.insert(out.normals.end(), {float(normal.x), float(normal.y), float(normal.z)});
            }
            const EKPoint2d& coord = clippedUV[size_t(p)];
            // With tuMin 0.25 and tuMax 0.75, an x of 0.5 becomes (0.5 - 0.25) / 0.5 = 0.5. A
            // texture rectangle without width gives 0 instead of a division by zero, and Unit
            // clamps what falls outside it.
            out.texCoords.push_back(Unit(du != 0.0 ? (coord.x - tuMin) / du : 0.0));
            out.texCoords.push_back(Unit(dv != 0.0 ? (coord.y - tvMin) / dv : 0.0));
            if (mapped != nullptr)
                *mapped = added;
            polygon[size_t(p)] = added;
        }
        // A triangle cut by a rectangle is convex, so a fan from the first point covers it: k = 5
        // gives (0,1,2), (0,2,3) and (0,3,4).
        for (int j = 0; j + 2 < k; ++j)
            out.indices.insert(out.indices.end(), {polygon[0], polygon[size_t(j) + 1], polygon[size_t(j) + 2]});
    }
    out.PutBack(*element);
}

} // namespace EKC
