// Binary meshes clipped to a texture tile into a page-LOD node's element.
#include <gtest/gtest.h>

#include <vector>

#include "ekbinmodelnode.h"
#include "ekfeaturepagelodnode.h"
#include "ekleveltexcoordunit.h"
#include "ekmeshclipping.h"
#include "ekrenderelement.h"
#include "ekrenderelementlist.h"

using namespace EKC;

namespace {

// A mesh whose vertices lie at their texture coordinates (z = 0), with the triangles given.
EKBinMesh UvMesh(const std::vector<float>& uv, const std::vector<uint16_t>& triangles)
{
    EKBinMesh mesh;
    mesh.m_vertices.m_nKind = EKBinArray::KIND_FLOATS;
    mesh.m_texCoords.resize(1);
    mesh.m_texCoords[0].m_nKind = EKBinArray::KIND_FLOATS;
    mesh.m_texCoords[0].m_floats = uv;
    // Each coordinate pair becomes one x, y, 0 position. The bound i + 1 leaves out an unpaired
    // last value instead of reading past the end.
    for (size_t i = 0; i + 1 < uv.size(); i += 2)
        mesh.m_vertices.m_floats.insert(mesh.m_vertices.m_floats.end(), {uv[i], uv[i + 1], 0.0f});
    mesh.m_nIndexKind = EKBinMesh::INDEX_16;
    mesh.m_indices16 = triangles;
    return mesh;
}

// Holds copies of what the tests compare, so a result stays valid when the node's element is
// extended by a later clip.
struct Clipped
{
    unsigned vertices;
    std::vector<uint32_t> indices;
    std::vector<float> texCoords;
};

Clipped Element(EKFeaturePageLODNode& node)
{
    const auto& elements = node.GetRenderElementList().GetElements();
    // A node without elements reads as zero vertices and empty lists, which is what the fully
    // clipped case expects.
    if (elements.empty())
        return {0, {}, {}};
    const EKRenderElement& e = *elements.front();
    // The element's indices are 32-bit even though the source meshes here use 16-bit ones.
    Clipped out{e.m_nVertexNum, std::vector<uint32_t>(e.m_pIndices32, e.m_pIndices32 + e.m_nIndexNum), {}};
    // Unit 0 has two floats per vertex; with a null pointer the list simply stays empty.
    if (const float* uv = e.GetTexCoordUnitDataPointer(0))
        out.texCoords.assign(uv, uv + 2 * e.m_nVertexNum);
    return out;
}

const std::vector<float> kSquare = {0, 0, 1, 0, 1, 1, 0, 1};
// Both triangles use corners 0 and 2, so a result that shares vertices has 4 of them and an
// unshared one would have 6.
const std::vector<uint16_t> kTwoTriangles = {0, 1, 2, 0, 2, 3};

} // namespace

TEST(MeshClipping, TrianglesInsideAreSharedAndOutsideAreDropped)
{
    const EKBinMesh square = UvMesh(kSquare, kTwoTriangles);
    EKFeaturePageLODNode inside;
    // The first four numbers are the texture's rectangle, the last four the clip rectangle. Here
    // the clip reaches from -1 to 2, so no edge is cut.
    ClipPageLODNodeToTile(&inside, &square, 0, 0, 1, 1, -1, -1, 2, 2);
    const Clipped whole = Element(inside);
    EXPECT_EQ(4u, whole.vertices);
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 0, 2, 3}), whole.indices);
    EXPECT_EQ(kSquare, whole.texCoords);
    EXPECT_EQ(4, inside.GetRenderElementList().GetElements().front()->m_nPrimitiveType);

    EKFeaturePageLODNode outside;
    // The clip rectangle from 2 to 3 has no point in common with the unit square.
    ClipPageLODNodeToTile(&outside, &square, 0, 0, 1, 1, 2, 2, 3, 3);
    EXPECT_EQ(0u, Element(outside).vertices);
    EXPECT_TRUE(Element(outside).indices.empty());
}

TEST(MeshClipping, ACutTriangleGetsNewVerticesWhereTheEdgeCrosses)
{
    const EKBinMesh triangle = UvMesh({0, 0, 1, 0, 0, 1}, {0, 1, 2});
    EKFeaturePageLODNode node;
    // The line u = 0.5 meets the bottom edge at (0.5, 0) and the slanted edge at (0.5, 0.5). With
    // the corners (0, 0) and (0, 1) that makes a quad, hence 4 vertices and 6 indices.
    ClipPageLODNodeToTile(&node, &triangle, 0, 0, 0.5f, 1, 0, 0, 0.5f, 1);
    const Clipped cut = Element(node);
    // Two kept corners and two points on u = 0.5, as two triangles.
    EXPECT_EQ(4u, cut.vertices);
    EXPECT_EQ(6u, cut.indices.size());
    std::vector<float> us;
    for (size_t i = 0; i < cut.texCoords.size(); i += 2)
        us.push_back(cut.texCoords[i]);
    // Sorting keeps the test independent of the order in which the clipper emits vertices.
    std::sort(us.begin(), us.end());
    // Coordinates are rescaled to the texture's rectangle, which is 0.5 wide: the cut points at u
    // = 0.5 become 0.5 / 0.5 = 1.
    EXPECT_EQ((std::vector<float>{0, 0, 1, 1}), us);
}

TEST(MeshClipping, TextureCoordinatesAreClampedAndLaterMeshesAppend)
{
    const EKBinMesh square = UvMesh(kSquare, kTwoTriangles);
    EKFeaturePageLODNode node;
    // The texture covers only the middle, the clip rectangle everything.
    ClipPageLODNodeToTile(&node, &square, 0.25f, 0.25f, 0.75f, 0.75f, 0, 0, 1, 1);
    // A corner at 0 maps to (0 - 0.25) / 0.5 = -0.5 and is clamped to 0; one at 1 maps to 1.5 and
    // is clamped to 1. The geometry itself is not cut.
    EXPECT_EQ((std::vector<float>{0, 0, 1, 0, 1, 1, 0, 1}), Element(node).texCoords);

    ClipPageLODNodeToTile(&node, &square, 0.25f, 0.25f, 0.75f, 0.75f, 0, 0, 1, 1);
    const Clipped both = Element(node);
    EXPECT_EQ(1, node.GetRenderElementList().GetCount());
    EXPECT_EQ(8u, both.vertices);
    // The second mesh goes into the same element behind 4 existing vertices, so its indices are
    // raised by 4: 0, 2, 3 becomes 4, 6, 7.
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}), both.indices);
}
