// Triangle walks, areas, ray hits and smooth normals of meshes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ekmath.h"

using namespace EKC;

TEST(MeshMath, TriangleCountsByPrimitive)
{
    struct Case
    {
        uint32_t vertices, indices;
        bool indexed;
        int type;
        uint32_t expected;
    };
    // The flag decides whether vertices or indices are counted. Type 4 uses three per triangle and
    // drops a remainder, so 10 gives 3. Types 5 and 6 give n − 2, and counts below three must give
    // 0 instead of wrapping around in unsigned arithmetic. Types 1 and 2 have no triangles.
    const Case cases[] = {
        {9, 0, false, 4, 3}, {10, 0, false, 4, 3}, {0, 6, true, 4, 2}, {5, 0, false, 5, 3}, {0, 5, true, 5, 3},
        {6, 0, false, 6, 4}, {2, 0, false, 5, 0},  {0, 0, true, 6, 0}, {9, 0, false, 2, 0}, {9, 9, true, 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EKMath::ComputeTraingleNum(c.vertices, c.indices, c.indexed, c.type), c.expected)
            << c.vertices << " " << c.indices << " " << c.indexed << " " << c.type;
    }
}

TEST(MeshMath, TriangleIndicesKeepTheWinding)
{
    const uint16_t list16[] = {10, 11, 12, 13, 14, 15};
    const uint32_t list32[] = {10, 11, 12, 13, 14, 15};
    struct Case
    {
        int type;
        uint32_t k;
        uint32_t i0, i1, i2;
    };
    // The expected values are positions. In a strip every odd triangle swaps its first two corners
    // to keep the winding, so k = 1 gives 2, 1, 3. A fan keeps corner 0, so k = 3 gives 0, 4, 5.
    const Case cases[] = {
        {4, 1, 3, 4, 5}, {5, 0, 0, 1, 2}, {5, 1, 2, 1, 3}, {5, 2, 2, 3, 4}, {6, 0, 0, 1, 2}, {6, 3, 0, 4, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " k " << c.k);
        uint32_t a, b, d;
        // Without indices the positions themselves come back. The cast gives the null pointer an
        // index type, which a bare nullptr would not have.
        ASSERT_TRUE(EKMath::GetTraingleVerticeIndex(c.k, a, b, d, static_cast<const uint32_t*>(nullptr), false, c.type));
        EXPECT_EQ(a, c.i0);
        EXPECT_EQ(b, c.i1);
        EXPECT_EQ(d, c.i2);
        ASSERT_TRUE(EKMath::GetTraingleVerticeIndex(c.k, a, b, d, list16, true, c.type));
        // The list values lie ten above their positions, so returning a position instead of the
        // index would be noticed.
        EXPECT_EQ(a, list16[c.i0]);
        EXPECT_EQ(b, list16[c.i1]);
        EXPECT_EQ(d, list16[c.i2]);
        ASSERT_TRUE(EKMath::GetTraingleVerticeIndex(c.k, a, b, d, list32, true, c.type));
        EXPECT_EQ(d, list32[c.i2]);
    }
    uint32_t a, b, d;
    EXPECT_FALSE(EKMath::GetTraingleVerticeIndex(0, a, b, d, list32, true, 2));
    // Indexed drawing without an index list is refused rather than treated as a plain walk.
    EXPECT_FALSE(EKMath::GetTraingleVerticeIndex(0, a, b, d, static_cast<const uint32_t*>(nullptr), true, 4));
}

TEST(MeshMath, CornersAreaAndBadIndices)
{
    // A 2 × 1 rectangle as a strip: area 2.
    const float v[] = {0, 0, 0, 2, 0, 0, 0, 1, 0, 2, 1, 0};
    const uint32_t n = EKMath::ComputeTraingleNum(4, 0, false, 5);
    double area = 0.0;
    // Four strip vertices give two triangles, each 2 × 1 / 2 = 1 in area.
    for (uint32_t k = 0; k < n; ++k) {
        EKVec3d a, b, c;
        ASSERT_TRUE(EKMath::GetTraingleVertice(k, a, b, c, v, static_cast<const uint32_t*>(nullptr), 4, 0, false, 5));
        area += EKMath::ComputeTriangleArea(a, b, c);
    }
    EXPECT_DOUBLE_EQ(area, 2.0);
    EKVec3d a, b, c;
    const uint16_t bad[] = {0, 1, 7};
    // Index 7 points past the four vertices and must be caught before the coordinates are read.
    // The next check asks for triangle 2 where just 0 and 1 exist.
    EXPECT_FALSE(EKMath::GetTraingleVertice(0, a, b, c, v, bad, 4, 3, true, 4));
    EXPECT_FALSE(EKMath::GetTraingleVertice(2, a, b, c, v, static_cast<const uint32_t*>(nullptr), 4, 0, false, 5));
    const uint16_t good[] = {3, 2, 1};
    ASSERT_TRUE(EKMath::GetTraingleVertice(0, a, b, c, v, good, 4, 3, true, 4));
    EXPECT_EQ(a, EKVec3d(2, 1, 0));
    EXPECT_EQ(c, EKVec3d(2, 0, 0));
}

TEST(MeshMath, RayHitsOnlyTheFrontFace)
{
    // Counter-clockwise seen from +z.
    const EKVec3d a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    EKVec3d hit;
    EXPECT_TRUE(EKMath::IsTriIntersetWithRayOneFace(EKVec3d(0.25, 0.25, 5), EKVec3d(0, 0, -1), a, b, c, hit));
    EXPECT_EQ(hit, EKVec3d(0.25, 0.25, 0));
    // From below the same triangle shows its back and is missed. Swapping b and c in the next
    // check turns the winding, and the same ray hits.
    EXPECT_FALSE(EKMath::IsTriIntersetWithRayOneFace(EKVec3d(0.25, 0.25, -5), EKVec3d(0, 0, 1), a, b, c, hit));
    EXPECT_TRUE(EKMath::IsTriIntersetWithRayOneFace(EKVec3d(0.25, 0.25, -5), EKVec3d(0, 0, 1), a, c, b, hit));
    // Edges and corners count; outside, behind the origin or parallel does not.
    EXPECT_TRUE(EKMath::IsTriIntersetWithRayOneFace(EKVec3d(0.5, 0.5, 5), EKVec3d(0, 0, -1), a, b, c, hit));
    EXPECT_TRUE(EKMath::IsTriIntersetWithRayOneFace(EKVec3d(0, 0, 5), EKVec3d(0, 0, -1), a, b, c, hit));
    // Here x + y is 1.2, beyond the slanted edge where the sum is 1; the point (0.5, 0.5) above
    // lies exactly on it.
    EXPECT_FALSE(EKMath::IsTriIntersetWithRayOneFace(EKVec3d(0.6, 0.6, 5), EKVec3d(0, 0, -1), a, b, c, hit));
    EXPECT_FALSE(EKMath::IsTriIntersetWithRayOneFace(EKVec3d(0.25, 0.25, 5), EKVec3d(0, 0, 1), a, b, c, hit));
    EXPECT_FALSE(EKMath::IsTriIntersetWithRayOneFace(EKVec3d(0.25, 0.25, 5), EKVec3d(1, 0, 0), a, b, c, hit));
}

TEST(MeshMath, SmoothNormalsFollowTheWinding)
{
    // A flat 3 × 2 grid drawn as one strip and as an indexed list: every normal is +z.
    const float v[] = {0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0, 2, 0, 0, 2, 1, 0};
    // The result is a new array of three floats per vertex that the caller must free with
    // delete[], hence the array form of unique_ptr.
    std::unique_ptr<float[]> strip(
        EKMath::ComputerSmoothNormals(v, static_cast<const uint32_t*>(nullptr), 6, 0, false, 5));
    const uint16_t list[] = {0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5};
    std::unique_ptr<float[]> indexed(EKMath::ComputerSmoothNormals(v, list, 6, 12, true, 4));
    ASSERT_TRUE(strip);
    ASSERT_TRUE(indexed);
    for (int i = 0; i < 6; ++i) {
        // The strip starts (0,0), (0,1), (1,0), clockwise seen from +z, so its sign is left open:
        // the normals need unit length in z and must agree with each other. The indexed list runs
        // the other way and has to give +1.
        EXPECT_FLOAT_EQ(std::fabs(strip[3 * i + 2]), 1.0f) << i;
        EXPECT_FLOAT_EQ(strip[3 * i + 2], strip[2]) << i;
        EXPECT_FLOAT_EQ(indexed[3 * i + 2], 1.0f) << i;
    }
    // A roof ridge: a ridge vertex averages the triangles around it (two on one slope, one on the other).
    const float ridge[] = {0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 1, 0, 2, 0, 1, 2, 0};
    const uint32_t tris[] = {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5};
    std::unique_ptr<float[]> n(EKMath::ComputerSmoothNormals(ridge, tris, 6, 12, true, 4));
    ASSERT_TRUE(n);
    // Two triangles with direction (0, −1, 1) and one with (0, 1, 1) add up to (0, −1, 3), whose
    // length is √10. The three have equal areas, so weighting by area gives the same result.
    EXPECT_NEAR(n[3 * 2 + 0], 0.0f, 1e-6);
    EXPECT_NEAR(n[3 * 2 + 1], -1.0f / std::sqrt(10.0f), 1e-6);
    EXPECT_NEAR(n[3 * 2 + 2], 3.0f / std::sqrt(10.0f), 1e-6);
    // Vertex 0 belongs to the first triangle alone and keeps its slope, y = −√0.5.
    EXPECT_NEAR(n[1], -std::sqrt(0.5f), 1e-6);

    // An unsupported primitive, a missing index list and an empty mesh each give a null pointer,
    // so callers have to test the result.
    EXPECT_EQ(EKMath::ComputerSmoothNormals(v, static_cast<const uint32_t*>(nullptr), 6, 0, false, 2), nullptr);
    EXPECT_EQ(EKMath::ComputerSmoothNormals(v, static_cast<const uint16_t*>(nullptr), 6, 6, true, 4), nullptr);
    EXPECT_EQ(EKMath::ComputerSmoothNormals(nullptr, list, 0, 12, true, 4), nullptr);
}

TEST(MeshMath, BoxesOfPoints)
{
    // Both corners start at a real point, because the box can only grow from there; starting at
    // zero would wrongly include the origin.
    EKVec3d vMax(1, 1, 1), vMin(1, 1, 1);
    EKMath::UpdateMaxMin(vMax, vMin, EKVec3d(-2, 5, 1));
    EKMath::UpdateMaxMin(vMax, vMin, EKVec3d(0, 0, 3));
    EXPECT_EQ(vMax, EKVec3d(1, 5, 3));
    EXPECT_EQ(vMin, EKVec3d(-2, 0, 1));

    const EKPoint3d pts[] = {{116, 40, 10}, {117, 39, -5}, {116.5, 41, 0}};
    const EKGeoBBox box = EKMath::ComputeGeoBBox(pts, 3);
    // The bounds read west, north, east, south, so the larger latitude 41 comes before 39. Heights
    // are kept apart, from −5 to 10.
    EXPECT_EQ(box.GetGeoBounds(), EKRect2d(116, 41, 117, 39));
    EXPECT_DOUBLE_EQ(box.GetMinZ(), -5.0);
    EXPECT_DOUBLE_EQ(box.GetMaxZ(), 10.0);
    EXPECT_TRUE(EKMath::ComputeGeoBBox(pts, 0).IsEmpty());
}

TEST(MeshMath, PowersOfTwo)
{
    struct Case
    {
        uint32_t n;
        bool power;
        uint32_t next;
    };
    // Zero is no power of two, yet its next power is 1. Powers map to themselves, and 0x80000000
    // is the largest that fits in 32 bits, so it must come back without a further doubling that
    // would overflow.
    const Case cases[] = {{0, false, 1},      {1, true, 1},       {2, true, 2},        {3, false, 4},
                          {600, false, 1024}, {1024, true, 1024}, {1025, false, 2048}, {0x80000000u, true, 0x80000000u}};
    for (const Case& c : cases) {
        EXPECT_EQ(EKMath::IsPowerOfTwo(c.n), c.power) << c.n;
        EXPECT_EQ(EKMath::NextPowerOfTwo(c.n), c.next) << c.n;
    }
}
