// Scene graphs built in code converted to geo-model meshes: walk, vertices, box and indices.
#include <gtest/gtest.h>

#include <osg/MatrixTransform>

#include "ekgeomodelconverter.h"
#include "eksimplemesh.h"
#include "scenegraphfixtures.h"

using namespace EKC;
using namespace SceneGraphTest;

namespace {

std::vector<uint32_t> IndicesOf(const EKSimpleMesh& mesh)
{
    // Reads the array that matches the index width; a mesh without indices gives an empty list.
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < mesh.GetIndexsCount(); ++i)
        out.push_back(mesh.IsIndex32() ? mesh.GetIndexes32()[i] : mesh.GetIndexes16()[i]);
    return out;
}

} // namespace

TEST(GeometryConversion, TransformsAreNotApplied)
{
    osg::ref_ptr<osg::Geometry> geometry = MakeGeometry(3);
    geometry->addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLES, 0, 3));
    // Were the translation applied, the second vertex would come out as (101, 201, 300) instead of
    // (1, 1, 0).
    osg::ref_ptr<osg::MatrixTransform> transform = new osg::MatrixTransform(osg::Matrix::translate(100, 200, 300));
    transform->addChild(MakeGeode({geometry.get()}));
    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->addChild(transform);

    auto model = ConvertNode(root);
    ASSERT_EQ(model->GetMeshArray().GetSize(), 1);
    const EKSimpleMesh* mesh = model->GetMesh(0);
    ASSERT_EQ(mesh->GetVerticesCount(), 3u);
    const float* v = mesh->GetVertices();
    EXPECT_FLOAT_EQ(v[3], 1.0f);
    EXPECT_FLOAT_EQ(v[4], 1.0f);
    EXPECT_FLOAT_EQ(v[5], 0.0f);
    // Smoothing gave per-vertex normals.
    EXPECT_EQ(mesh->GetNormalCount(), 3u);
    EXPECT_TRUE(mesh->GetVertexOptions() & EKSimpleMesh::VO_NORMALS);
}

TEST(GeometryConversion, FirstMeshSetsTheBoxToItsExtentAndLaterOnesWidenIt)
{
    // Vertices (0, 0, 0), (1, 1, 0) and (2, 0, 0).
    osg::ref_ptr<osg::Geometry> first = MakeGeometry(3);
    osg::ref_ptr<osg::Vec3Array> shifted = new osg::Vec3Array;
    shifted->push_back(osg::Vec3(-5, 2, 7));
    shifted->push_back(osg::Vec3(-4, 3, 8));
    osg::ref_ptr<osg::Geometry> second = new osg::Geometry;
    // No primitive set is added: the box must follow from the vertices alone.
    second->setVertexArray(shifted);

    EKGeoModel model;
    ReadGeometryToSimpleMesh(&model, first.get());
    EXPECT_EQ(model.GetBBox().GetMinimum(), EKVec3d(0, 0, 0));
    EXPECT_EQ(model.GetBBox().GetMaximum(), EKVec3d(2, 1, 0));
    ReadGeometryToSimpleMesh(&model, second.get());
    // The union is taken per axis: x runs from the second mesh's -5 to the first's 2, y from the
    // first's 0 to the second's 3, z from 0 to 8.
    EXPECT_EQ(model.GetBBox().GetMinimum(), EKVec3d(-5, 0, 0));
    EXPECT_EQ(model.GetBBox().GetMaximum(), EKVec3d(2, 3, 8));
}

TEST(GeometryConversion, DoubleVerticesAreReadAsFloats)
{
    osg::ref_ptr<osg::Vec3dArray> vertices = new osg::Vec3dArray;
    // These values are exact in binary, so narrowing to float loses nothing.
    vertices->push_back(osg::Vec3d(1.5, -2.0, 3.25));
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    geometry->setVertexArray(vertices);
    EKGeoModel model;
    ReadGeometryToSimpleMesh(&model, geometry.get());
    ASSERT_EQ(model.GetMeshArray().GetSize(), 1);
    EXPECT_FLOAT_EQ(model.GetMesh(0)->GetVertices()[0], 1.5f);
    EXPECT_FLOAT_EQ(model.GetMesh(0)->GetVertices()[2], 3.25f);
}

TEST(GeometryConversion, GeometryWithoutVerticesAddsNothing)
{
    osg::ref_ptr<osg::Geometry> empty = new osg::Geometry;
    empty->setVertexArray(new osg::Vec3Array);
    // Two ways to have no vertices: an empty array and no array at all. The geode's reference owns
    // the geometry made in place.
    auto model = ConvertNode(MakeGeode({empty.get(), new osg::Geometry}));
    EXPECT_EQ(model->GetMeshArray().GetSize(), 0);
    EXPECT_TRUE(model->GetBBox().IsEmpty());
}

TEST(GeometryConversion, TriangleAndStripSetsBecomeOneTriangleList)
{
    osg::ref_ptr<osg::Geometry> geometry = MakeGeometry(7);
    geometry->addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLES, 0, 3));
    osg::ref_ptr<osg::DrawElementsUShort> strip = new osg::DrawElementsUShort(GL_TRIANGLE_STRIP);
    // The strip 3, 4, 5, 6 becomes (3, 4, 5) and (5, 4, 6), the second with its first two indices
    // swapped to keep the winding.
    for (unsigned short i : {3, 4, 5, 6})
        strip->push_back(i);
    geometry->addPrimitiveSet(strip);
    // Lines cannot go into a triangle list, so this set must leave no trace in the indices.
    geometry->addPrimitiveSet(new osg::DrawArrays(GL_LINES, 0, 2));

    auto model = ConvertNode(MakeGeode({geometry.get()}));
    const EKSimpleMesh* mesh = model->GetMesh(0);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetOpType(), EKSimpleMesh::OP_TRIANGLES);
    EXPECT_TRUE(mesh->IsUseIndex());
    EXPECT_FALSE(mesh->IsIndex32());
    EXPECT_EQ(IndicesOf(*mesh), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 5, 4, 6}));
}

TEST(GeometryConversion, SeveralLengthsOfAStripAreSeparateStrips)
{
    osg::ref_ptr<osg::Geometry> geometry = MakeGeometry(8);
    // Runs start at vertex 1: the first covers 1 to 3, the second 4 to 7. Joined into one strip of
    // seven they would give five triangles, not the three expected.
    osg::ref_ptr<osg::DrawArrayLengths> lengths = new osg::DrawArrayLengths(GL_TRIANGLE_STRIP, 1);
    lengths->push_back(3);
    lengths->push_back(4);
    geometry->addPrimitiveSet(lengths);

    auto model = ConvertNode(MakeGeode({geometry.get()}));
    EXPECT_EQ(IndicesOf(*model->GetMesh(0)), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 6, 5, 7}));
}

TEST(GeometryConversion, DrawArraysIndexWidths)
{
    // One row of the table: wide tells whether 32-bit indices are expected, engineType is the
    // number GetOpType must return.
    struct Case
    {
        GLenum mode;
        unsigned vertices;
        int first;
        int count;
        bool wide;
        int engineType;
    };
    // Points have the value 0 in OpenGL but 1 in the engine, while triangles (4) and line strips
    // (3) agree. The strip case starts at 65530 and ends at 65530 + 10 - 1 = 65539, beyond what 16
    // bits hold.
    const Case cases[] = {
        {GL_TRIANGLES, 9, 3, 6, false, 4},
        {GL_POINTS, 70000, 0, 70000, true, 1},
        {GL_TRIANGLES, 65535, 0, 65535, false, 4},
        {GL_LINE_STRIP, 65600, 65530, 10, true, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.vertices);
        osg::ref_ptr<osg::Geometry> geometry = MakeGeometry(c.vertices);
        geometry->addPrimitiveSet(new osg::DrawArrays(c.mode, c.first, c.count));
        auto model = ConvertNode(MakeGeode({geometry.get()}));
        const EKSimpleMesh* mesh = model->GetMesh(0);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->GetOpType(), c.engineType);
        EXPECT_EQ(mesh->IsIndex32(), c.wide);
        const std::vector<uint32_t> indices = IndicesOf(*mesh);
        // A single set keeps its mode, so there is one index per vertex drawn: the first case runs
        // from 3 to 3 + 6 - 1 = 8.
        ASSERT_EQ(indices.size(), size_t(c.count));
        EXPECT_EQ(indices.front(), uint32_t(c.first));
        EXPECT_EQ(indices.back(), uint32_t(c.first + c.count - 1));
    }
}

TEST(GeometryConversion, ElementSets)
{
    // A fan on its own is not turned into triangles: the mesh keeps the fan type and the four
    // indices.
    osg::ref_ptr<osg::Geometry> shorts = MakeGeometry(4);
    osg::ref_ptr<osg::DrawElementsUShort> fan = new osg::DrawElementsUShort(GL_TRIANGLE_FAN);
    for (unsigned short i : {0, 1, 2, 3})
        fan->push_back(i);
    shorts->addPrimitiveSet(fan);

    osg::ref_ptr<osg::Geometry> ints = MakeGeometry(4);
    // The 32-bit width comes from the set's element type here; indices 0 to 3 would fit 16 bits.
    osg::ref_ptr<osg::DrawElementsUInt> lines = new osg::DrawElementsUInt(GL_LINES);
    for (unsigned i : {3, 2, 1, 0})
        lines->push_back(i);
    ints->addPrimitiveSet(lines);

    osg::ref_ptr<osg::Geometry> bytes = MakeGeometry(3);
    // A single byte set gives a mesh that does not use indices, unlike the 16-bit and 32-bit sets
    // above.
    osg::ref_ptr<osg::DrawElementsUByte> byteSet = new osg::DrawElementsUByte(GL_TRIANGLES);
    for (unsigned char i : {0, 1, 2})
        byteSet->push_back(i);
    bytes->addPrimitiveSet(byteSet);

    auto model = ConvertNode(MakeGeode({shorts.get(), ints.get(), bytes.get()}));
    ASSERT_EQ(model->GetMeshArray().GetSize(), 3);
    EXPECT_EQ(model->GetMesh(0)->GetOpType(), EKSimpleMesh::OP_TRIANGLE_FAN);
    EXPECT_FALSE(model->GetMesh(0)->IsIndex32());
    EXPECT_EQ(IndicesOf(*model->GetMesh(0)), (std::vector<uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(model->GetMesh(1)->GetOpType(), EKSimpleMesh::OP_LINES);
    EXPECT_TRUE(model->GetMesh(1)->IsIndex32());
    EXPECT_EQ(IndicesOf(*model->GetMesh(1)), (std::vector<uint32_t>{3, 2, 1, 0}));
    EXPECT_FALSE(model->GetMesh(2)->IsUseIndex());
    EXPECT_EQ(model->GetMesh(2)->GetIndexsCount(), 0u);
}

TEST(GeometryConversion, NormalBindingsAndTexCoords)
{
    osg::ref_ptr<osg::Geometry> overall = MakeGeometry(3);
    osg::ref_ptr<osg::Vec3Array> normal = new osg::Vec3Array;
    normal->push_back(osg::Vec3(0, 0, 1));
    // One normal for the whole geometry has to be repeated for each of the three vertices.
    overall->setNormalArray(normal, osg::Array::BIND_OVERALL);
    osg::ref_ptr<osg::Vec2Array> uv = new osg::Vec2Array;
    // One pair for three vertices: the list is filled up to three pairs, and the second vertex's u
    // reads 0.
    uv->push_back(osg::Vec2(0.25f, 0.5f));
    overall->setTexCoordArray(0, uv);

    EKGeoModel model;
    // Without smoothing, so the overall binding stays.
    ReadGeometryToSimpleMesh(&model, overall.get());
    const EKSimpleMesh* mesh = model.GetMesh(0);
    ASSERT_EQ(mesh->GetNormalCount(), 3u);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(mesh->GetNormals()[3 * i + 2], 1.0f);
    ASSERT_EQ(mesh->GetTexCoordsCount(), 3u);
    EXPECT_FLOAT_EQ(mesh->GetTexCoords()[0], 0.25f);
    EXPECT_FLOAT_EQ(mesh->GetTexCoords()[1], 0.5f);
    EXPECT_FLOAT_EQ(mesh->GetTexCoords()[2], 0.0f);
    // No state set was given, hence no material.
    EXPECT_EQ(mesh->GetMaterialID(), -1);
}

TEST(GeometryConversion, IndexReadersRefuseNull)
{
    EKSimpleMesh mesh;
    osg::ref_ptr<osg::DrawArrays> set = new osg::DrawArrays(GL_TRIANGLES, 0, 3);
    EXPECT_FALSE(ReadDrawArraysToMesh(nullptr, &mesh));
    EXPECT_FALSE(ReadDrawElementsUShortToMesh(set.get(), nullptr));
    EXPECT_FALSE(ReadDrawElementsUIntToMesh(nullptr, nullptr));
    // Nothing is returned to check; the call only has to come back without a crash.
    ReadNodeToGeoModel(nullptr, MakeGeode({MakeGeometry(3).get()}).get());
}
