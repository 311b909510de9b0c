// Scene graphs into binary model nodes: structure, baked transforms, index lists, state sets.
#include <gtest/gtest.h>

#include <osg/Group>
#include <osg/Image>
#include <osg/MatrixTransform>
#include <osg/PagedLOD>
#include <osg/Texture2D>

#include <cmath>
#include <vector>

#include "ekbinmodelnode.h"
#include "ekbinnodeconverter.h"
#include "ekmatrix4d.h"
#include "scenegraphfixtures.h"

using namespace EKC;
using namespace SceneGraphTest;

namespace {

// A triangle in the y-z plane, whose smoothed normals are (1, 0, 0).
osg::ref_ptr<osg::Geometry> FacingX()
{
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    osg::ref_ptr<osg::Vec3Array> vertices = new osg::Vec3Array;
    // The order fixes the sign of the normal: (0, 1, 0) x (0, 0, 1) = (1, 0, 0). No normal array
    // is set, so the normals seen in the tests come from the conversion.
    vertices->push_back(osg::Vec3(0, 0, 0));
    vertices->push_back(osg::Vec3(0, 1, 0));
    vertices->push_back(osg::Vec3(0, 0, 1));
    geometry->setVertexArray(vertices);
    geometry->addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLES, 0, 3));
    return geometry;
}

osg::ref_ptr<osg::Geometry> WithSet(unsigned n, osg::PrimitiveSet* set)
{
    osg::ref_ptr<osg::Geometry> geometry = MakeGeometry(n);
    geometry->addPrimitiveSet(set);
    return geometry;
}

// Keeps the node with the state sets filled in the same conversion, because a mesh's material
// index counts into that list.
struct Converted
{
    EKBinModelNode node;
    EKStateSetList stateSets;
};

void Convert(osg::Node* graph, Converted& out)
{
    // Starts from the identity, so the vertices are changed only by transforms inside the graph.
    ReadNodeToBinModelNode(graph, &out.node, EKMatrix4d::IDENTITY, out.stateSets);
}

// The mesh of a geode converted on its own.
const EKBinMesh& OnlyMesh(const Converted& c)
{
    // A function with a return value cannot use ASSERT, so at() stops an empty list by throwing,
    // which gtest reports as a failure. The reference lives as long as c.
    EXPECT_EQ(1u, c.node.m_meshes.size());
    return *c.node.m_meshes.at(0);
}

std::vector<uint32_t> Indices(const EKBinMesh& mesh)
{
    // The 16-bit list is widened so that tests compare one type whatever the width.
    if (mesh.m_nIndexKind == EKBinMesh::INDEX_32)
        return mesh.m_indices32;
    return std::vector<uint32_t>(mesh.m_indices16.begin(), mesh.m_indices16.end());
}

osg::ref_ptr<osg::MatrixTransform> Transform(const osg::Matrixd& matrix, osg::Node* child)
{
    osg::ref_ptr<osg::MatrixTransform> transform = new osg::MatrixTransform(matrix);
    transform->addChild(child);
    return transform;
}

} // namespace

TEST(BinNodeConversion, TranslationMovesVerticesAndTheBox)
{
    Converted c;
    Convert(Transform(osg::Matrixd::translate(10, 0, 0), MakeGeode({FacingX().get()})).get(), c);
    const EKBinMesh& mesh = OnlyMesh(c);
    ASSERT_EQ(EKBinArray::KIND_FLOATS, mesh.m_vertices.m_nKind);
    // Three floats a vertex, compared exactly because these small whole numbers have no rounding.
    EXPECT_EQ((std::vector<float>{10, 0, 0, 10, 1, 0, 10, 0, 1}), mesh.m_vertices.m_floats);
    EXPECT_EQ(EKVec3d(10, 0, 0), c.node.m_BBox.GetMinimum());
    EXPECT_EQ(EKVec3d(10, 1, 1), c.node.m_BBox.GetMaximum());
    EXPECT_GT(c.node.m_dRadius, 0.0);
    // A translation does not turn normals.
    ASSERT_EQ(9u, mesh.m_normals.GetCount());
    EXPECT_FLOAT_EQ(1.0f, mesh.m_normals.m_floats[0]);
}

TEST(BinNodeConversion, RotationTurnsNormalsToUnitLength)
{
    Converted c;
    Convert(Transform(osg::Matrixd::rotate(osg::PI_2, osg::Z_AXIS), MakeGeode({FacingX().get()})).get(), c);
    const EKBinMesh& mesh = OnlyMesh(c);
    ASSERT_EQ(9u, mesh.m_normals.GetCount());
    // A quarter turn about z takes (1, 0, 0) to (0, 1, 0); the tolerance allows for cos(pi/2) not
    // being exactly 0 in floating point.
    for (int v = 0; v < 3; ++v)
    {
        SCOPED_TRACE(v);
        const float* n = &mesh.m_normals.m_floats[size_t(v) * 3];
        EXPECT_NEAR(0.0, n[0], 1e-6);
        EXPECT_NEAR(1.0, n[1], 1e-6);
        EXPECT_NEAR(0.0, n[2], 1e-6);
    }
    // (0, 1, 0) turns to (-1, 0, 0).
    EXPECT_NEAR(-1.0, mesh.m_vertices.m_floats[3], 1e-6);
}

TEST(BinNodeConversion, NestedTransformsApplyTheInnerOneFirst)
{
    Converted c;
    osg::ref_ptr<osg::Node> inner = Transform(osg::Matrixd::scale(2, 2, 2), MakeGeode({FacingX().get()}));
    Convert(Transform(osg::Matrixd::translate(10, 0, 0), inner.get()).get(), c);
    const EKBinMesh& mesh = OnlyMesh(c);
    // (0, 1, 0) scaled, then moved: (10, 2, 0); the other order would give (20, 2, 0).
    EXPECT_EQ(10.0f, mesh.m_vertices.m_floats[3]);
    // Floats 3 and 4 are x and y of the second vertex.
    EXPECT_EQ(2.0f, mesh.m_vertices.m_floats[4]);
}

TEST(BinNodeConversion, PagedLODGivesOneChildPerRangeNamedByItsFiles)
{
    osg::ref_ptr<osg::PagedLOD> lod = new osg::PagedLOD;
    lod->setCenterMode(osg::LOD::USER_DEFINED_CENTER);
    lod->setCenter(osg::Vec3(1, 2, 3));
    lod->setRadius(50);
    lod->setRangeMode(osg::LOD::PIXEL_SIZE_ON_SCREEN);
    // Three ranges but two file names and no loaded child: the ranges alone decide the number of
    // children, and the missing name is filled with an empty one to keep the lists aligned.
    lod->setRange(0, 0, 10);
    lod->setRange(1, 10, 20);
    lod->setRange(2, 20, 30);
    lod->setFileName(0, "a.osgb");
    lod->setFileName(1, "b.osgb");
    Converted c;
    Convert(lod.get(), c);
    ASSERT_EQ(3u, c.node.GetChildren().size());
    ASSERT_EQ(3, c.node.GetFileNames().GetSize());
    EXPECT_EQ(EKString("a.osgb"), c.node.GetFileNames()[0]);
    EXPECT_EQ(EKString("b.osgb"), c.node.GetFileNames()[1]);
    EXPECT_TRUE(c.node.GetFileNames()[2].IsEmpty());
    ASSERT_EQ(3, c.node.m_ranges.GetSize());
    EXPECT_EQ(20.0, c.node.m_ranges[2].x);
    EXPECT_EQ(30.0, c.node.m_ranges[2].y);
    EXPECT_EQ(EKVec3d(1, 2, 3), c.node.m_vCentre);
    EXPECT_EQ(50.0, c.node.m_dRadius);
    // 1 is also the value of PIXEL_SIZE_ON_SCREEN in OSG's enum.
    EXPECT_EQ(1, c.node.m_nRangeMode);
    EXPECT_EQ(2, c.node.GetNodeType());
}

TEST(BinNodeConversion, GeodeUnderAGroupGivesOneNodeWithItsMeshesAndEmptyChildren)
{
    osg::ref_ptr<osg::Group> group = new osg::Group;
    group->addChild(MakeGeode({FacingX().get(), FacingX().get()}));
    Converted c;
    Convert(group.get(), c);
    ASSERT_EQ(1u, c.node.GetChildren().size());
    const EKBinModelNode& geode = *c.node.GetChildren()[0];
    EXPECT_EQ(2u, geode.m_meshes.size());
    // Each of the two geometries leaves an empty child node besides its mesh in the geode's node.
    ASSERT_EQ(2u, geode.GetChildren().size());
    for (const auto& child : geode.GetChildren())
        EXPECT_TRUE(child->m_meshes.empty() && child->GetChildren().empty());
    EXPECT_TRUE(c.node.m_meshes.empty());
}

TEST(BinNodeConversion, IndexWidthFollowsTheVertexCount)
{
    const struct
    {
        unsigned vertices;
        int kind;
    } cases[] = {{65535, EKBinMesh::INDEX_16}, {70000, EKBinMesh::INDEX_32}};
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.vertices);
        Converted c;
        // Both cases draw the same 65535 vertices, so the largest index is 65534 each time and
        // would fit 16 bits; only the vertex count can cause the switch to 32.
        Convert(MakeGeode({WithSet(k.vertices, new osg::DrawArrays(GL_TRIANGLES, 0, 65535)).get()}).get(), c);
        const EKBinMesh& mesh = OnlyMesh(c);
        EXPECT_EQ(k.kind, mesh.m_nIndexKind);
        EXPECT_EQ(65535u, mesh.GetIndexCount());
        // GetCount gives floats, three a vertex.
        EXPECT_EQ(3u * k.vertices, mesh.m_vertices.GetCount());
    }
}

TEST(BinNodeConversion, PrimitiveSetsBecomeOneTriangleList)
{
    // Five strip vertices give 5 - 2 = 3 triangles, and the middle one swaps its first two indices
    // to keep the winding: (0, 1, 2), (2, 1, 3), (2, 3, 4).
    const GLubyte strip[] = {0, 1, 2, 3, 4};
    // Both runs count on from first index 2: the run of 3 covers vertices 2 to 4, the run of 4
    // covers 5 to 8, and each starts its winding anew. Vertex 8 is why the geometry gets 9
    // vertices.
    osg::ref_ptr<osg::DrawArrayLengths> runs = new osg::DrawArrayLengths(GL_TRIANGLE_STRIP, 2);
    runs->push_back(3);
    runs->push_back(4);
    const struct
    {
        const char* name;
        osg::ref_ptr<osg::PrimitiveSet> set;
        std::vector<uint32_t> indices;
    } cases[] = {
        {"strip of 5", new osg::DrawElementsUByte(GL_TRIANGLE_STRIP, 5, strip), {0, 1, 2, 2, 1, 3, 2, 3, 4}},
        {"lines", new osg::DrawArrays(GL_LINES, 0, 4), {}},
        {"runs from the first index", runs, {2, 3, 4, 5, 6, 7, 7, 6, 8}},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        Converted c;
        Convert(MakeGeode({WithSet(9, k.set.get()).get()}).get(), c);
        // Lines add no indices, yet OnlyMesh still expects their mesh to exist.
        EXPECT_EQ(k.indices, Indices(OnlyMesh(c)));
    }
}

TEST(BinNodeConversion, SharedStateSetIsOneMaterialAndNamedTexturesAreReferenced)
{
    osg::ref_ptr<osg::StateSet> shared = new osg::StateSet;
    for (unsigned unit = 0; unit < 2; ++unit)
    {
        osg::ref_ptr<osg::Image> image = new osg::Image;
        image->setFileName(unit == 0 ? "a.png" : "b.png");
        shared->setTextureAttribute(unit, new osg::Texture2D(image));
    }
    osg::ref_ptr<osg::Geometry> first = FacingX();
    osg::ref_ptr<osg::Geometry> second = FacingX();
    osg::ref_ptr<osg::Vec2Array> texCoords = new osg::Vec2Array(3);
    // Only the first geometry gets coordinates, and only for unit 0; its reference for unit 1
    // still names set 0.
    first->setTexCoordArray(0, texCoords);
    first->setStateSet(shared);
    second->setStateSet(shared);
    osg::ref_ptr<osg::Geometry> plain = FacingX();
    plain->setStateSet(new osg::StateSet);
    Converted c;
    // The plain geometry stands between the two that share a state set, so material 0 must be
    // found again rather than compared with the last one only.
    Convert(MakeGeode({first.get(), plain.get(), second.get()}).get(), c);
    ASSERT_EQ(3u, c.node.m_meshes.size());
    EXPECT_EQ(0, c.node.m_meshes[0]->m_nMaterialIndex);
    EXPECT_EQ(1, c.node.m_meshes[1]->m_nMaterialIndex);
    EXPECT_EQ(0, c.node.m_meshes[2]->m_nMaterialIndex);
    EXPECT_EQ(2u, c.stateSets.size());
    EXPECT_EQ((std::vector<EKBinTexRef>{{0, 0}, {0, 0}}), c.node.m_meshes[0]->m_texRefs);
    // Without texture coordinates the references name no set.
    EXPECT_EQ((std::vector<EKBinTexRef>{{0, -1}, {0, -1}}), c.node.m_meshes[2]->m_texRefs);
    EXPECT_TRUE(c.node.m_meshes[1]->m_texRefs.empty());
}
