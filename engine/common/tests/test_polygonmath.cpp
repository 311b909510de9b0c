// Polygon triangulation, clipping and point/line/polygon tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "ekmath.h"

using namespace EKC;

namespace {

double TriangleArea2d(const EKPoint3d& a, const EKPoint3d& b, const EKPoint3d& c)
{
    // Half the cross product of AB and AC, positive when a, b, c run counter-clockwise. (0,0),
    // (2,0), (2,2) gives 0.5 * (2 * 2 - 0 * 2) = 2. z plays no part.
    return 0.5 * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
}

// Triangulates and checks the triangles: counter-clockwise, inside the ring, covering its area.
void CheckTriangulation(const std::vector<EKPoint3d>& ring, double area, int triangles)
{
    uint16_t* raw = nullptr;
    int count = 0;
    // The size passed includes the closing copy of the first point.
    ASSERT_TRUE(EKMath::PolygonTriangulate(ring.data(), int(ring.size()), raw, count));
    // The caller owns the array. Wrapping it at once frees it even when an ASSERT below leaves the
    // function early.
    std::unique_ptr<uint16_t[]> indexes(raw);
    // A ring of n distinct points gives n - 2 triangles: the square has 4 points, so 2 triangles
    // and 6 indexes.
    ASSERT_EQ(count, 3 * triangles);
    double sum = 0.0;
    const int parts[] = {int(ring.size())};
    for (int i = 0; i < count; i += 3) {
        for (int j = 0; j < 3; ++j) {
            // The closing copy has index size - 1, so for the square only 0 to 3 are allowed.
            ASSERT_LT(indexes[i + j], ring.size() - 1) << "the closing copy is never used";
        }
        const EKPoint3d& a = ring[indexes[i]];
        const EKPoint3d& b = ring[indexes[i + 1]];
        const EKPoint3d& c = ring[indexes[i + 2]];
        const double t = TriangleArea2d(a, b, c);
        EXPECT_GT(t, 0.0);
        sum += t;
        // The centroid lies strictly inside its triangle, so a triangle laid across a notch is
        // caught here and not only by the area sum.
        const EKPoint3d centroid((a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, 0);
        EXPECT_TRUE(EKMath::IsPointWithinPolygon(centroid, ring.data(), parts, 1, nullptr, 0, 0.0));
    }
    EXPECT_NEAR(sum, area, 1e-9);
}

} // namespace

// Each call gives the ring, its area and the triangle count. The L has 6 corners, so 4 triangles,
// and area 4 - 1 = 3. The point in the middle of an edge is kept as a corner, hence 5 - 2 = 3
// triangles. The comb has 12 corners and 10 triangles, with a 5 × 1 base and three teeth of 1 × 2,
// so its area is 11.
TEST(PolygonMath, TriangulateClosedRings)
{
    // Square, counter-clockwise and closed.
    CheckTriangulation({{0, 0, 1}, {2, 0, 1}, {2, 2, 1}, {0, 2, 1}, {0, 0, 1}}, 4.0, 2);
    // L shape, clockwise: the triangles still come out counter-clockwise.
    CheckTriangulation({{0, 0, 0}, {0, 2, 0}, {1, 2, 0}, {1, 1, 0}, {2, 1, 0}, {2, 0, 0}, {0, 0, 0}}, 3.0, 4);
    // A point in the middle of an edge.
    CheckTriangulation({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}, {0, 0, 0}}, 2.0, 3);
    // A comb with deep notches.
    CheckTriangulation({{0, 0, 0}, {5, 0, 0}, {5, 3, 0}, {4, 3, 0}, {4, 1, 0}, {3, 1, 0}, {3, 3, 0}, {2, 3, 0},
                        {2, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}, {0, 0, 0}},
                       5.0 + 3 * 2.0, 10);

    // Deliberately wrong start values, never dereferenced: they show that a failed call resets
    // both outputs to null and 0.
    uint16_t* raw = reinterpret_cast<uint16_t*>(1);
    int count = 7;
    // All points lie on y = x, so there is no area to divide.
    const std::vector<EKPoint3d> line = {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {0, 0, 0}};
    EXPECT_FALSE(EKMath::PolygonTriangulate(line.data(), int(line.size()), raw, count));
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(EKMath::PolygonTriangulate(line.data(), 2, raw, count));
}

TEST(PolygonMath, WideIndexesMatchTheNarrowOnesAndReachBeyondThem)
{
    const std::vector<std::vector<EKPoint3d>> rings = {
        {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}},
        {{0, 0, 0}, {0, 2, 0}, {1, 2, 0}, {1, 1, 0}, {2, 1, 0}, {2, 0, 0}, {0, 0, 0}},
        {{0, 0, 0}, {5, 0, 0}, {5, 3, 0}, {4, 3, 0}, {4, 1, 0}, {3, 1, 0}, {3, 3, 0}, {2, 3, 0}, {2, 1, 0},
         {1, 1, 0}, {1, 3, 0}, {0, 3, 0}, {0, 0, 0}},
    };
    for (const auto& ring : rings) {
        uint16_t* narrow = nullptr;
        uint32_t* wide = nullptr;
        int narrowCount = 0, wideCount = 0;
        ASSERT_TRUE(EKMath::PolygonTriangulate(ring.data(), int(ring.size()), narrow, narrowCount));
        // The type of the index pointer picks the overload; the input is the same for both.
        ASSERT_TRUE(EKMath::PolygonTriangulate(ring.data(), int(ring.size()), wide, wideCount));
        std::unique_ptr<uint16_t[]> n(narrow);
        std::unique_ptr<uint32_t[]> w(wide);
        // Must hold before the loop, which reads both arrays up to a single count.
        ASSERT_EQ(narrowCount, wideCount);
        for (int i = 0; i < wideCount; ++i)
            EXPECT_EQ(uint32_t(n[i]), w[i]) << i;
    }

    // A circle of 70,000 points: too many for 16 bits, every index below the closing copy.
    const int points = 70000;
    std::vector<EKPoint3d> circle;
    for (int i = 0; i < points; ++i)
        circle.emplace_back(std::cos(i * 2 * M_PI / points) * 1000, std::sin(i * 2 * M_PI / points) * 1000, 0);
    // Copied and not computed, since sin(2π) is not exactly 0 in floating point and the ring would
    // not close exactly.
    circle.push_back(circle.front());
    uint16_t* narrow = nullptr;
    int count = 0;
    // 16-bit indexes end at 65535, so the narrow form must refuse the ring and not wrap around.
    EXPECT_FALSE(EKMath::PolygonTriangulate(circle.data(), int(circle.size()), narrow, count));
    uint32_t* wide = nullptr;
    ASSERT_TRUE(EKMath::PolygonTriangulate(circle.data(), int(circle.size()), wide, count));
    std::unique_ptr<uint32_t[]> w(wide);
    ASSERT_EQ(count, 3 * (points - 2));
    uint32_t highest = 0;
    for (int i = 0; i < count; ++i)
        highest = std::max(highest, w[i]);
    // The last distinct point, 69999, is used, while the closing copy at 70000 is not.
    EXPECT_EQ(highest, uint32_t(points - 1));
}

TEST(PolygonMath, PointWithinPolygonCountsTheBoundary)
{
    // Outer 10 × 10 square with a 2 × 2 hole, both closed.
    const EKPoint3d rings[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0},
                               {4, 4, 0}, {6, 4, 0},  {6, 6, 0},   {4, 6, 0},  {4, 4, 0}};
    // Points per ring, closing copies included; the rings follow one another in the array.
    const int parts[] = {5, 5};
    struct Case
    {
        EKPoint3d p;
        bool inside;
    };
    // (5,5) is in the hole and so outside, but (4,5) on the edge of the hole counts as inside,
    // just like the outer edges and corners.
    const Case cases[] = {
        {{1, 1, 0}, true},   {{5, 5, 0}, false}, {{0, 5, 0}, true},  {{10, 10, 0}, true}, {{4, 5, 0}, true},
        {{11, 5, 0}, false}, {{-1, -1, 0}, false}, {{3.9, 5, 0}, true}, {{5, 0, 0}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EKMath::IsPointWithinPolygon(c.p, rings, parts, 2, nullptr, 0, 1e-16), c.inside)
            << c.p.x << "," << c.p.y;
        // The same cases with the sixth argument at 1 instead of 0; the answer may not depend on
        // it.
        EXPECT_EQ(EKMath::IsPointWithinPolygon(c.p, rings, parts, 2, nullptr, 1, 1e-16), c.inside)
            << c.p.x << "," << c.p.y;
    }
    // A point just off an edge is inside only with a tolerance that reaches it.
    EXPECT_FALSE(EKMath::IsPointWithinPolygon(EKPoint3d(10 + 1e-9, 5, 0), rings, parts, 1, nullptr, 0, 0.0));
    EXPECT_TRUE(EKMath::IsPointWithinPolygon(EKPoint3d(10 + 1e-9, 5, 0), rings, parts, 1, nullptr, 0, 1e-8));
    // Given bounds reject first.
    const EKRect2d small(0, 2, 2, 0);
    // (3,3) lies in the solid part of the polygon, so only the bounds can turn it down.
    EXPECT_FALSE(EKMath::IsPointWithinPolygon(EKPoint3d(3, 3, 0), rings, parts, 2, &small, 0, 0.0));

    // The 2D form, open ring.
    const EKPoint2d tri[] = {{0, 0}, {4, 0}, {0, 4}};
    EXPECT_TRUE(EKMath::IsPointWithinPolygon(EKPoint2d(1, 1), tri, 3, nullptr, 1));
    // On the slanted side, where x + y = 4; the next point has 4.1 and is out. A ring of no points
    // contains nothing.
    EXPECT_TRUE(EKMath::IsPointWithinPolygon(EKPoint2d(2, 2), tri, 3, nullptr, 1));
    EXPECT_FALSE(EKMath::IsPointWithinPolygon(EKPoint2d(2.1, 2), tri, 3, nullptr, 1));
    EXPECT_FALSE(EKMath::IsPointWithinPolygon(EKPoint2d(1, 1), tri, 0, nullptr, 1));
}

TEST(PolygonMath, SegmentsAndOutlines)
{
    EXPECT_TRUE(EKMath::IsPointOnLineSeg(EKPoint3d(1, 1, 0), EKPoint3d(0, 0, 0), EKPoint3d(2, 2, 0), 1e-16));
    EXPECT_TRUE(EKMath::IsPointOnLineSeg(EKPoint3d(2, 2, 0), EKPoint3d(0, 0, 0), EKPoint3d(2, 2, 0), 1e-16));
    // On the line through both ends but past the second one, so being collinear is not enough.
    EXPECT_FALSE(EKMath::IsPointOnLineSeg(EKPoint3d(3, 3, 0), EKPoint3d(0, 0, 0), EKPoint3d(2, 2, 0), 1e-16));
    EXPECT_FALSE(EKMath::IsPointOnLineSeg(EKPoint3d(1, 1.1, 0), EKPoint3d(0, 0, 0), EKPoint3d(2, 2, 0), 1e-16));
    // The point is about 0.07 from the line: within 0.1, but far outside the 1e-16 of the line
    // above.
    EXPECT_TRUE(EKMath::IsPointOnLineSeg(EKPoint3d(1, 1.1, 0), EKPoint3d(0, 0, 0), EKPoint3d(2, 2, 0), 0.1));
    // A computed crossing 1e-14 off a slanted edge near (100, 100) still lies on it.
    const EKPoint3d a(100, 100, 0), b(103, 101, 0);
    const double len = std::sqrt(10.0);
    // The midpoint (101.5, 100.5) moved 1e-14 along the normal (-1, 3) / √10. Doubles near 100 are
    // about 1.4e-14 apart, so x rounds back to 101.5 and y lands one step above 100.5. A tolerance
    // of 1e-16 used as a plain distance would reject it, so the function has to allow for rounding
    // at this size.
    const EKPoint3d off(101.5 - 1e-14 / len, 100.5 + 3e-14 / len, 0);
    EXPECT_TRUE(EKMath::IsPointOnLineSeg(off, a, b, 1e-16));
    EXPECT_FALSE(EKMath::IsPointOnLineSeg(EKPoint3d(101.5, 100.6, 0), a, b, 1e-16));

    const EKPoint2d square[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}};
    const EKPoint2d crossing[] = {{-1, 2}, {5, 2}};
    const EKPoint2d inside[] = {{1, 1}, {3, 3}};
    const EKPoint2d touching[] = {{4, 4}, {6, 6}};
    EXPECT_TRUE(EKMath::IsLineIntersectPolygon(crossing, 2, square, 5));
    // Only meeting the outline counts: a segment wholly inside does not intersect, while touching
    // a single corner does. A line of one point has no segment and gives false.
    EXPECT_FALSE(EKMath::IsLineIntersectPolygon(inside, 2, square, 5));
    EXPECT_TRUE(EKMath::IsLineIntersectPolygon(touching, 2, square, 5));
    EXPECT_FALSE(EKMath::IsLineIntersectPolygon(crossing, 1, square, 5));
}

TEST(PolygonMath, TileAgainstPolygonClasses)
{
    // The order ClassifyTileAgainstPolygon uses: overlap, tile within polygon, polygon within tile.
    auto classify = [](const std::vector<EKPoint2d>& tile, const std::vector<EKPoint2d>& poly) {
        // Overlap comes first, so the two containment checks only decide between shapes whose
        // outlines do not cross.
        if (EKMath::IsTwoPolygonOverlap(tile.data(), int(tile.size()), poly.data(), int(poly.size()))) {
            return 1;
        }
        if (EKMath::IsPolygonWithinPolygon(tile.data(), int(tile.size()), poly.data(), int(poly.size()))) {
            return 2;
        }
        if (EKMath::IsPolygonWithinPolygon(poly.data(), int(poly.size()), tile.data(), int(tile.size()))) {
            return 3;
        }
        return 0;
    };
    const std::vector<EKPoint2d> tile = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    // The tile is closed and the polygons are open rings; both forms must work together.
    EXPECT_EQ(classify(tile, {{5, 5}, {20, 5}, {20, 20}, {5, 20}}), 1);
    EXPECT_EQ(classify(tile, {{-5, -5}, {20, -5}, {20, 20}, {-5, 20}}), 2);
    EXPECT_EQ(classify(tile, {{2, 2}, {8, 2}, {5, 8}}), 3);
    EXPECT_EQ(classify(tile, {{20, 20}, {30, 20}, {25, 30}}), 0);
    // A polygon around the tile whose notch dips between two tile corners is not around it.
    const std::vector<EKPoint2d> notched = {{-5, -5}, {15, -5}, {15, 15}, {6, 15}, {5, 5}, {4, 15}, {-5, 15}};
    EXPECT_FALSE(EKMath::IsPolygonWithinPolygon(tile.data(), 5, notched.data(), int(notched.size())));
}

TEST(PolygonMath, PointInTriangleAndEdge)
{
    struct Case
    {
        double px, py;
        bool expected;
    };
    const Case cases[] = {{1, 1, true}, {0, 0, true}, {2, 0, true}, {2, 2, true}, {3, 2, false}, {-0.1, 1, false}};
    // Triangle (0,0), (4,0), (0,4) in both windings.
    for (const Case& c : cases) {
        // 16 is twice the signed area, 4 * 4 - 0 * 0. The next call swaps two corners, so the sign
        // turns and the answer must stay the same.
        EXPECT_EQ(EKMath::IsPointInTrangleAndEdge(16, c.px, c.py, 0, 0, 4, 0, 0, 4), c.expected) << c.px << "," << c.py;
        EXPECT_EQ(EKMath::IsPointInTrangleAndEdge(-16, c.px, c.py, 0, 0, 0, 4, 4, 0), c.expected) << c.px << "," << c.py;
    }
    // A flat triangle holds only its segments.
    EXPECT_TRUE(EKMath::IsPointInTrangleAndEdge(0, 1, 1, 0, 0, 2, 2, 4, 4));
    // (1,2) is off the line y = x. With an area of 0 a test by signs alone could not tell it from
    // a point on the line.
    EXPECT_FALSE(EKMath::IsPointInTrangleAndEdge(0, 1, 2, 0, 0, 2, 2, 4, 4));
}

// Clips a triangle in texture space and carries a 3D position and a normal along with each corner.
// The return value is the number of corners, and uv, pts and normals run in parallel.
TEST(PolygonMath, ClipTriangleAgainstRectangle)
{
    const EKPoint2d rect[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    const EKVec3d up(0, 0, 1);
    std::vector<EKPoint2d> uv;
    std::vector<EKVec3d> pts, normals;

    // Wholly inside: the corners come back unchanged.
    const EKPoint2d in[] = {{0.1, 0.1}, {0.9, 0.1}, {0.5, 0.8}, {0.1, 0.1}};
    const EKVec3d in3[] = {{10, 20, 30}, {11, 20, 30}, {10.5, 21, 30}, {10, 20, 30}};
    const EKVec3d inN[] = {up, up, up, up};
    // Four points go in and three come out: the closing copy of the subject is dropped.
    ASSERT_EQ(EKMath::PolygonClip(in, 4, rect, 5, uv, in3, inN, pts, normals), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(uv[i], in[i]) << i;
        EXPECT_EQ(pts[i], in3[i]) << i;
    }

    // Cut by the right edge at u = 1: a quadrilateral whose new corners are interpolated.
    const EKPoint2d cut[] = {{0.5, 0.2}, {1.5, 0.2}, {0.5, 0.8}};
    const EKVec3d cut3[] = {{0, 0, 0}, {10, 0, 0}, {0, 6, 0}};
    const EKVec3d cutN[] = {up, EKVec3d(1, 0, 0), up};
    ASSERT_EQ(EKMath::PolygonClip(cut, 3, rect, 5, uv, cut3, cutN, pts, normals), 4);
    int onEdge = 0;
    for (size_t i = 0; i < uv.size(); ++i) {
        // Compared exactly, so a new corner has to land right on the clip edge; otherwise onEdge
        // would fall short of 2.
        if (uv[i].x == 1.0) {
            ++onEdge;
            // 3D position moves in step with the texture coordinates.
            EXPECT_NEAR(pts[i].x, (uv[i].x - 0.5) * 10.0, 1e-12);
            EXPECT_NEAR(pts[i].y, (uv[i].y - 0.2) * 10.0, 1e-12);
            // Halfway between up and (1,0,0) the plain average has a length of about 0.71, so
            // interpolated normals must be scaled back to 1.
            EXPECT_NEAR(normals[i].Length(), 1.0, 1e-12);
        }
    }
    EXPECT_EQ(onEdge, 2);

    // Wholly outside, and a subject without attached data.
    const EKPoint2d out[] = {{2, 2}, {3, 2}, {2, 3}};
    EXPECT_EQ(EKMath::PolygonClip(out, 3, rect, 5, uv, cut3, cutN, pts, normals), 0);
    // The rectangle is passed open this time, with 4 points, and still clips to 4 corners. Without
    // positions and normals only uv is filled, and the other two outputs must be empty.
    EXPECT_EQ(EKMath::PolygonClip(cut, 3, rect, 4, uv, nullptr, nullptr, pts, normals), 4);
    EXPECT_TRUE(pts.empty());
    EXPECT_TRUE(normals.empty());
}
