// Scene graphs into SP nodes: structure, plain arrays and one index list per mesh.
#include <gtest/gtest.h>

#include <osg/Group>
#include <osg/MatrixTransform>
#include <osg/PagedLOD>

#include <vector>

#include "ekmatrix4d.h"
#include "ekspnode.h"
#include "ekspnodeconverter.h"
#include "scenegraphfixtures.h"

using namespace EKC;
using namespace SceneGraphTest;

namespace {

// Converts small OSG graphs into SP nodes and checks node structure, vertex arrays, index lists
// and material indices. Each test builds a graph and passes it to Convert, which fills a Converted
// with the node tree and the list of state sets met on the way. A mesh refers to its state set by
// position in that list, so the two belong together. OnlyMesh and Indices then give the tests one
// plain view of a mesh, whatever its index width.
template <class Array, class Value>
osg::ref_ptr<Array> Repeated(unsigned n, const Value& value)
{
    osg::ref_ptr<Array> array = new Array;
    array->assign(n, value);
    return array;
}

// The node owns the meshes that OnlyMesh returns by reference, so a Converted must outlive such
// references.
struct Converted
{
    EKSPNode node;
    EKStateSetList stateSets;
};

void Convert(osg::Node* graph, Converted& out)
{
    // The identity is the starting matrix, so any offset in the vertices could come only from
    // transforms inside the graph.
    ReadNodeToSPNode(graph, &out.node, EKMatrix4d::IDENTITY, out.stateSets);
}

const EKSPNodeMesh& OnlyMesh(const Converted& c)
{
    EXPECT_EQ(1, c.node.GetMeshes().GetSize());
    return *c.node.GetMeshes()[0];
}

std::vector<uint32_t> Indices(const EKSPNodeMesh& mesh)
{
    // A mesh may hold its indices in either width. The 16-bit ones are widened so that tests
    // compare one type, and a mesh without indices gives an empty list.
    if (!mesh.m_indices32.empty())
        return mesh.m_indices32;
    return std::vector<uint32_t>(mesh.m_indices16.begin(), mesh.m_indices16.end());
}

osg::ref_ptr<osg::Geometry> Triangles(unsigned n)
{
    osg::ref_ptr<osg::Geometry> geometry = MakeGeometry(n);
    geometry->addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLES, 0, n));
    return geometry;
}

} // namespace

TEST(SPNodeConversion, TransformsAreNotAppliedAndAddNoNode)
{
    // If the translation were applied, the first vertex would have x = 10 instead of 0. The mesh
    // is also found directly in the converted node, so the transform added no level of its own.
    osg::ref_ptr<osg::MatrixTransform> transform = new osg::MatrixTransform(osg::Matrixd::translate(10, 0, 0));
    transform->addChild(MakeGeode({Triangles(3).get()}));
    Converted c;
    Convert(transform.get(), c);
    const EKSPNodeMesh& mesh = OnlyMesh(c);
    EXPECT_EQ((std::vector<float>{0, 0, 0, 1, 1, 0, 2, 0, 0}), mesh.m_vertices);
    // 4 is GL_TRIANGLES. The draw call had no index array, so the indices 0, 1, 2 are generated
    // from its range.
    EXPECT_EQ(4, mesh.m_nPrimitiveType);
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2}), Indices(mesh));
    // A geode also gets one empty child per drawable.
    EXPECT_EQ(1, c.node.GetChildren().GetSize());
}

TEST(SPNodeConversion, PagedLODAndGroups)
{
    osg::ref_ptr<osg::PagedLOD> lod = new osg::PagedLOD;
    // The radius is set by hand, and the converted bounding sphere has to report this value and
    // not one measured from the triangle.
    lod->setRadius(7);
    lod->addChild(MakeGeode({Triangles(3).get()}), 0, 100, "");
    // The second child is just a range and a file name, with no node behind it. It must still
    // become an empty child so that child positions and file names keep the same index.
    lod->setRange(1, 100, 1e30f);
    lod->setFileName(1, "child.osgb");
    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->addChild(lod);
    Converted c;
    Convert(root.get(), c);
    // The root group is the converted node itself, which leaves the PagedLOD as its one child.
    ASSERT_EQ(1, c.node.GetChildren().GetSize());
    const EKSPNode& paged = *c.node.GetChildren()[0];
    EXPECT_EQ(EKSPNode::PAGED_LOD, paged.GetNodeType());
    EXPECT_EQ(7.0, paged.GetBoundingSphere().GetRadius());
    ASSERT_EQ(2, paged.GetChildren().GetSize());
    EXPECT_EQ(EKString("child.osgb"), paged.GetFileNames()[1]);
    EXPECT_EQ(1, paged.GetChildren()[0]->GetMeshes().GetSize());
    EXPECT_EQ(0, paged.GetChildren()[1]->GetMeshes().GetSize());
}

TEST(SPNodeConversion, ArraysAreCopiedAsTheMeshStoresThem)
{
    osg::ref_ptr<osg::Geometry> geometry = Triangles(3);
    // One normal is bound to the whole geometry, while the mesh stores one per vertex, so it is
    // repeated three times into 9 floats.
    geometry->setNormalArray(Repeated<osg::Vec3Array>(1, osg::Vec3(0, 0, 1)), osg::Array::BIND_OVERALL);
    osg::ref_ptr<osg::Vec4Array> floats = Repeated<osg::Vec4Array>(3, osg::Vec4(1, 0, 0, 1));
    // The same float array serves as primary and secondary colour. The mesh leaves the primary
    // colours empty but packs the secondary ones into 32-bit values.
    geometry->setColorArray(floats, osg::Array::BIND_PER_VERTEX);
    geometry->setSecondaryColorArray(floats, osg::Array::BIND_PER_VERTEX);
    geometry->setTexCoordArray(0, Repeated<osg::Vec2Array>(3, osg::Vec2(0.5f, 0.25f)));
    // Unit 1 has no coordinates, and the array on unit 2 behind that gap does not reach the mesh,
    // so one layer is expected.
    geometry->setTexCoordArray(2, new osg::Vec2Array(3));
    Converted c;
    Convert(MakeGeode({geometry.get()}).get(), c);
    const EKSPNodeMesh& mesh = OnlyMesh(c);
    EXPECT_EQ((std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1}), mesh.m_normals);
    EXPECT_TRUE(mesh.m_colors.empty());
    // The colour (1, 0, 0, 1) packs to 0xFF0000FF, with alpha in the highest byte and red in the
    // lowest.
    EXPECT_EQ((std::vector<uint32_t>(3, 0xFF0000FFu)), mesh.m_secondColors);
    ASSERT_EQ(1, mesh.GetTexCoordLayers());
    EXPECT_EQ((std::vector<float>{0.5f, 0.25f, 0.5f, 0.25f, 0.5f, 0.25f}), mesh.m_texCoords[0]);
    // -1 marks a mesh whose geometry has no state set.
    EXPECT_EQ(-1, mesh.m_nMatIndex);
}

TEST(SPNodeConversion, PrimitiveSetsOfAMesh)
{
    const GLushort strip[] = {0, 1, 2, 3};
    const GLuint fan[] = {4, 5, 6};
    // Mixed sets are flattened to triangles: the strip 0, 1, 2, 3 becomes (0, 1, 2) and (2, 1, 3),
    // the second with its order turned to keep the winding, and the draw call of 3 from index 5
    // adds 5, 6, 7. A single set keeps its own mode and order.
    const struct
    {
        const char* name;
        std::vector<osg::ref_ptr<osg::PrimitiveSet>> sets;
        // The expected mode as a GL value: 4 for triangles, 5 for a strip, 6 for a fan.
        int type;
        std::vector<uint32_t> indices;
    } cases[] = {
        {"strip plus triangles: one list of all faces",
         {new osg::DrawElementsUShort(GL_TRIANGLE_STRIP, 4, strip), new osg::DrawArrays(GL_TRIANGLES, 5, 3)},
         4,
         {0, 1, 2, 2, 1, 3, 5, 6, 7}},
        {"one strip kept as it is", {new osg::DrawElementsUShort(GL_TRIANGLE_STRIP, 4, strip)}, 5, {0, 1, 2, 3}},
        {"draw arrays from their first index", {new osg::DrawArrays(GL_TRIANGLE_FAN, 2, 4)}, 6, {2, 3, 4, 5}},
        {"32-bit elements", {new osg::DrawElementsUInt(GL_TRIANGLES, 3, fan)}, 4, {4, 5, 6}},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        // Eight vertices cover the highest index in the table, 7.
        osg::ref_ptr<osg::Geometry> geometry = MakeGeometry(8);
        for (const auto& set : k.sets)
            geometry->addPrimitiveSet(set.get());
        Converted c;
        Convert(MakeGeode({geometry.get()}).get(), c);
        const EKSPNodeMesh& mesh = OnlyMesh(c);
        EXPECT_EQ(k.type, mesh.m_nPrimitiveType);
        EXPECT_EQ(k.indices, Indices(mesh));
    }
}

TEST(SPNodeConversion, SharedStateSetsShareTheMaterialIndex)
{
    osg::ref_ptr<osg::StateSet> shared = new osg::StateSet;
    osg::ref_ptr<osg::Geometry> a = Triangles(3);
    osg::ref_ptr<osg::Geometry> b = Triangles(3);
    osg::ref_ptr<osg::Geometry> other = Triangles(3);
    a->setStateSet(shared);
    // This state set is as empty as the shared one but is a different object. It gets its own
    // index, so state sets are matched by identity and not by content.
    other->setStateSet(new osg::StateSet);
    b->setStateSet(shared);
    Converted c;
    // The unrelated geometry stands between the two that share, so the lookup has to search the
    // whole list and not just compare with the previous mesh.
    Convert(MakeGeode({a.get(), other.get(), b.get()}).get(), c);
    ASSERT_EQ(3, c.node.GetMeshes().GetSize());
    EXPECT_EQ(0, c.node.GetMeshes()[0]->m_nMatIndex);
    EXPECT_EQ(1, c.node.GetMeshes()[1]->m_nMatIndex);
    EXPECT_EQ(0, c.node.GetMeshes()[2]->m_nMatIndex);
    EXPECT_EQ(2u, c.stateSets.size());
}
