// EKSimpleMesh: adopted and copied arrays, deep copies, index widths and smooth normals.
#include <gtest/gtest.h>

#include <cstdint>

#include "eksimplemesh.h"

using namespace EKC;

namespace {

// A unit square in the z = 0 plane as two indexed triangles.
void MakeSquare(EKSimpleMesh& mesh)
{
    mesh.SetOpType(EKSimpleMesh::OP_TRIANGLES);
    // The mesh takes over the new[] array, so the caller must not delete it. The count is in
    // vertices: 4 of them make 12 floats.
    mesh.SetVertices(new float[12]{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, 4);
    // Both triangles share the diagonal 0-2 and run counter-clockwise seen from +z, which is what
    // makes the normals point to +z in the smooth normal test.
    mesh.SetIndexes(new uint16_t[6]{0, 1, 2, 0, 2, 3}, 6);
    mesh.SetUseIndex(1);
}

} // namespace

TEST(SimpleMesh, DefaultsAndSettings)
{
    EKSimpleMesh mesh;
    EXPECT_EQ(mesh.GetVertices(), nullptr);
    EXPECT_EQ(mesh.GetVerticesCount(), 0u);
    EXPECT_EQ(mesh.GetMaterialID(), -1);
    EXPECT_FALSE(mesh.IsUseIndex());
    EXPECT_TRUE(mesh.GetMatrix().isIdentity());

    mesh.SetVertexOptions(EKSimpleMesh::VO_NORMALS | EKSimpleMesh::VO_MATERIAL_COLORS);
    // Options combine as bits: 128 + 1 = 129.
    EXPECT_EQ(mesh.GetVertexOptions(), 129);
    mesh.SetFlag(0xA5);
    EXPECT_EQ(mesh.GetFlag(), 0xA5);
}

TEST(SimpleMesh, SettersAdoptOrCopy)
{
    EKSimpleMesh mesh;
    float* vertices = new float[6]{1, 2, 3, 4, 5, 6};
    mesh.SetVertices(vertices, 2);
    EXPECT_EQ(mesh.GetVertices(), vertices);
    // The array already held, handed back with a new count, stays.
    mesh.SetVertices(mesh.GetVertices(), 1);
    // Had the setter released its old array without comparing pointers, the mesh would now hold
    // freed memory.
    EXPECT_EQ(mesh.GetVertices(), vertices);
    EXPECT_EQ(mesh.GetVerticesCount(), 1u);

    const uint32_t colours[2] = {EKColor3(1, 0, 0, 1).GetAsRGBA(), EKColor3(0, 0, 1, 1).GetAsRGBA()};
    // With true as the last argument the mesh copies the data, so a constant array on the stack
    // can be passed. Adopting it would end in deleting memory that never came from new[].
    mesh.SetColors(const_cast<uint32_t*>(colours), 2, true);
    ASSERT_NE(mesh.GetColors(), colours);
    EXPECT_EQ(mesh.GetColors()[1], colours[1]);
    EXPECT_EQ(mesh.GetColorsCount(), 2u);

    mesh.SetTexCoords(nullptr, 5);
    // The count follows the array: null data gives 0 whatever count was passed.
    EXPECT_EQ(mesh.GetTexCoordsCount(), 0u);
}

TEST(SimpleMesh, OneIndexWidthAtATime)
{
    EKSimpleMesh mesh;
    MakeSquare(mesh);
    EXPECT_FALSE(mesh.IsIndex32());
    EXPECT_EQ(mesh.GetIndexsCount(), 6u);

    // 70000 is above 65535, so it only fits the 32-bit form. Setting one width drops the other,
    // and the count then belongs to the new array.
    mesh.SetIndexes(new uint32_t[3]{70000, 1, 2}, 3);
    EXPECT_TRUE(mesh.IsIndex32());
    EXPECT_EQ(mesh.GetIndexes16(), nullptr);
    EXPECT_EQ(mesh.GetIndexes32()[0], 70000u);
    EXPECT_EQ(mesh.GetIndexsCount(), 3u);
}

TEST(SimpleMesh, CopiesAreDeep)
{
    EKSimpleMesh mesh;
    MakeSquare(mesh);
    mesh.SetMaterialID(2);
    mesh.SetSecondColors(new uint32_t[4]{1, 2, 3, 4}, 4);
    EKMatrix4d matrix;
    matrix[0][3] = 10.0;
    mesh.SetMatrix(matrix);

    EKSimpleMesh copy(mesh);
    ASSERT_NE(copy.GetVertices(), mesh.GetVertices());
    // Float 3 is the x of the second vertex.
    EXPECT_FLOAT_EQ(copy.GetVertices()[3], 1.0f);
    ASSERT_NE(copy.GetIndexes16(), nullptr);
    EXPECT_NE(copy.GetIndexes16(), mesh.GetIndexes16());
    EXPECT_EQ(copy.GetIndexes16()[5], 3);
    EXPECT_EQ(copy.GetSecondColorsCount(), 4u);
    EXPECT_EQ(copy.GetMaterialID(), 2);
    EXPECT_DOUBLE_EQ(copy.GetMatrix()[0][3], 10.0);
    EXPECT_TRUE(copy.IsUseIndex());

    // Writing through the copy shows that the arrays aren't shared in either direction.
    copy.GetVertices()[3] = 9.0f;
    EXPECT_FLOAT_EQ(mesh.GetVertices()[3], 1.0f);

    // Assignment replaces everything, the index width included.
    EKSimpleMesh other;
    // Starts with 32-bit indexes so that the assignment has to drop them as well as copy the
    // 16-bit ones.
    other.SetIndexes(new uint32_t[1]{0}, 1);
    other = mesh;
    EXPECT_FALSE(other.IsIndex32());
    EXPECT_EQ(other.GetIndexsCount(), 6u);
    EKSimpleMesh& same = other;
    // Self-assignment must not release the arrays it is about to copy from.
    other = same;
    EXPECT_EQ(other.GetVerticesCount(), 4u);
}

TEST(SimpleMesh, SmoothNormals)
{
    EKSimpleMesh mesh;
    MakeSquare(mesh);
    ASSERT_TRUE(mesh.ComputerSmoothNormals());
    EXPECT_EQ(mesh.GetNormalCount(), 4u);
    EXPECT_TRUE(mesh.GetVertexOptions() & EKSimpleMesh::VO_NORMALS);
    for (uint32_t i = 0; i < 4; ++i) {
        // Normals are packed as x, y, z, so 3 * i + 2 is the z of vertex i. Vertices 0 and 2
        // belong to both triangles, whose equal directions still average to length 1.
        EXPECT_FLOAT_EQ(mesh.GetNormals()[3 * i + 2], 1.0f) << i;
    }

    // Points have no faces to take normals from.
    EKSimpleMesh points;
    points.SetOpType(EKSimpleMesh::OP_POINTS);
    points.SetVertices(new float[3]{0, 0, 0}, 1);
    EXPECT_FALSE(points.ComputerSmoothNormals());
    EXPECT_EQ(points.GetNormals(), nullptr);
    // A refused call must not set the normals option, or the mesh would announce normals it
    // doesn't have.
    EXPECT_EQ(points.GetVertexOptions(), 0);
}
