// Pure geometry under the feature drawing: great-circle densifying, triangulating polygons with
// holes, rays against triangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ekgreatcircle.h"
#include "ekmath.h"
#include "ekpolygontriangulator.h"
#include "ekrayhit.h"

using namespace EKC;

namespace {

// Angle in degrees between two longitude/latitude points, seen from the centre of the sphere; the
// height z plays no part. The atan2 of cross and dot product stays exact for tiny angles, where an
// arc cosine of the dot product loses digits, and the checks below need 1e-9.
double Arc(const EKPoint3d& a, const EKPoint3d& b)
{
    const EKVec3d u = EKMath::SphericalToCartesianD(a.x, a.y, 1.0);
    const EKVec3d v = EKMath::SphericalToCartesianD(b.x, b.y, 1.0);
    return std::atan2(u.CrossProduct(v).Length(), u.DotProduct(v)) * 180.0 / M_PI;
}

TEST(GreatCircle, DensifiedSegmentsStayShortOnTheCircleAndKeepTheCorners)
{
    struct Case
    {
        const char* name;
        std::vector<EKPoint3d> points;
    };
    // From {116, 40} to {-64, 80} the meridians are 180° apart, so the shortest way runs over the
    // pole: 50° up and 10° down, 60° in all. From 179 to -179 it is 2° of longitude, not 358.
    const Case cases[] = {
        {"along the equator", {{0, 0, 0}, {10, 0, 100}}},
        {"across the date line", {{179, 10, 0}, {-179, 10, 0}}},
        {"towards a pole", {{116, 40, 0}, {-64, 80, 0}}},
        {"a short step stays one segment", {{116.3, 39.9, 5}, {116.31, 39.9, 5}}},
        {"three corners", {{0, 0, 0}, {1, 1, 0}, {3, -2, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<EKPoint3d> out;
        std::vector<uint32_t> kept;
        EKGreatCircle::Densify(c.points.data(), (int)c.points.size(), 0.25, out, &kept);
        ASSERT_GE(out.size(), c.points.size());
        // Where each given point ended up.
        ASSERT_EQ(kept.size(), c.points.size());
        for (size_t i = 0; i < kept.size(); ++i) {
            ASSERT_LT(kept[i], out.size());
            EXPECT_NEAR(out[kept[i]].y, c.points[i].y, 1e-9);
            // An output longitude may leave the ±180 range so that its neighbours stay close. The
            // remainder folds whole turns away: 181 against -179 differs by 360, which gives 0.
            EXPECT_NEAR(std::remainder(out[kept[i]].x - c.points[i].x, 360.0), 0.0, 1e-9);
        }
        EXPECT_NEAR(out.front().x, c.points.front().x, 1e-9);
        EXPECT_NEAR(out.back().y, c.points.back().y, 1e-9);
        // Normal of the plane through the first two corners and the sphere's centre. It describes
        // the whole path only when there are exactly two corners, so it is used only in that case
        // below.
        const EKVec3d pole = EKMath::SphericalToCartesianD(c.points[0].x, c.points[0].y, 1.0)
                                 .CrossProduct(EKMath::SphericalToCartesianD(c.points[1].x, c.points[1].y, 1.0));
        double total = 0.0;
        for (size_t i = 1; i < out.size(); ++i) {
            EXPECT_LE(Arc(out[i - 1], out[i]), 0.25 + 1e-9);
            // Consecutive longitudes never jump across the date line.
            EXPECT_LE(std::fabs(out[i].x - out[i - 1].x), 180.0);
            total += Arc(out[i - 1], out[i]);
        }
        // With three corners the total spans two arcs and has no single arc to equal. With two,
        // the sum matches the direct arc only if the inserted points run in order along the
        // shorter way.
        if (c.points.size() == 2) {
            EXPECT_NEAR(total, Arc(c.points[0], c.points[1]), 1e-9);
            // Every inserted point lies on the plane of the great circle.
            for (const EKPoint3d& p : out)
                EXPECT_NEAR(EKMath::SphericalToCartesianD(p.x, p.y, 1.0).DotProduct(pole), 0.0, 1e-12);
        }
    }
    std::vector<EKPoint3d> out;
    const EKPoint3d ends[] = {{0, 0, 0}, {10, 0, 100}};
    EKGreatCircle::Densify(ends, 2, 0.25, out);
    // 10° in steps of 0.25° makes 40 segments, hence 41 points. Index 20 is the midpoint, where
    // the height has gone half the way from 0 to 100.
    ASSERT_EQ(out.size(), 41u);
    EXPECT_NEAR(out[20].z, 50.0, 1e-9);
}

// Twice the signed area of a triangle given by three indices, positive when a, b, c run
// counter-clockwise. For (0,0), (4,0), (4,4) it is 4·4 - 0·4 = 16, so the area is 8.
double Area2(const std::vector<EKPoint2d>& p, uint32_t a, uint32_t b, uint32_t c)
{
    return (p[b].x - p[a].x) * (p[c].y - p[a].y) - (p[b].y - p[a].y) * (p[c].x - p[a].x);
}

// Shoelace area without a sign, so either winding gives the same value. A first point repeated at
// the end adds nothing, because the edge between the two copies has no length.
double RingArea(const std::vector<EKPoint2d>& ring)
{
    double area = 0.0;
    // j trails i by one and starts at the last vertex, which brings in the closing edge. For an
    // empty ring j wraps around, but the loop body does not run.
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
        area += ring[j].x * ring[i].y - ring[i].x * ring[j].y;
    return std::fabs(area) * 0.5;
}

// A ring of n vertices zigzagging in and out around a circle, with a square hole in the middle.
std::vector<std::vector<EKPoint2d>> ZigzagWithHole(int n)
{
    std::vector<std::vector<EKPoint2d>> rings(2);
    for (int i = 0; i < n; ++i) {
        // Even vertices sit at radius 97 and odd ones at 100. n has to be even for the pattern to
        // hold where the last vertex meets the first.
        const double a = 2.0 * 3.14159265358979323846 * i / n, r = (i % 2) ? 100.0 : 97.0;
        rings[0].emplace_back(r * std::cos(a), r * std::sin(a));
    }
    // The hole turns the same way as the outer ring: a ring is a hole by its place in the list,
    // not by its winding.
    rings[1] = {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}};
    return rings;
}

TEST(PolygonTriangulator, TrianglesCoverRingZeroMinusTheHoles)
{
    struct Case
    {
        const char* name;
        std::vector<std::vector<EKPoint2d>> rings;
    };
    const Case cases[] = {
        {"20,000 zigzag vertices and a hole", ZigzagWithHole(20000)},
        {"square", {{{0, 0}, {4, 0}, {4, 4}, {0, 4}}}},
        {"clockwise and closed", {{{0, 0}, {0, 4}, {4, 4}, {4, 0}, {0, 0}}}},
        {"concave L", {{{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}}}},
        {"one hole", {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{3, 3}, {7, 3}, {7, 7}, {3, 7}}}},
        {"two holes side by side",
         {{{0, 0}, {20, 0}, {20, 10}, {0, 10}}, {{2, 2}, {8, 2}, {8, 8}, {2, 8}}, {{12, 2}, {18, 2}, {18, 8}, {12, 8}}}},
        {"hole behind a reflex corner",
         {{{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 4}, {5, 4}, {5, 10}, {0, 10}}, {{1, 5}, {3, 5}, {3, 7}, {1, 7}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> triangles;
        ASSERT_TRUE(EKPolygonTriangulator::Triangulate(c.rings, triangles));
        ASSERT_EQ(triangles.size() % 3, 0u);
        // Triangle indices count through the rings laid end to end. In the "one hole" case index 4
        // is the hole's first corner, (3, 3).
        std::vector<EKPoint2d> points;
        for (const auto& ring : c.rings)
            points.insert(points.end(), ring.begin(), ring.end());
        double covered = 0.0;
        for (size_t i = 0; i < triangles.size(); i += 3) {
            // The sign is checked for each triangle because a flipped one would otherwise cancel
            // area from the sum and could hide an overlap.
            const double a2 = Area2(points, triangles[i], triangles[i + 1], triangles[i + 2]);
            EXPECT_GT(a2, 0.0) << "triangles run counter-clockwise";
            covered += a2 * 0.5;
            // No triangle covers a hole: its centroid lies outside every hole.
            const double cx = (points[triangles[i]].x + points[triangles[i + 1]].x + points[triangles[i + 2]].x) / 3;
            const double cy = (points[triangles[i]].y + points[triangles[i + 1]].y + points[triangles[i + 2]].y) / 3;
            for (size_t h = 1; h < c.rings.size(); ++h)
                EXPECT_FALSE(EKMath::IsPointWithinPolygon(EKPoint2d(cx, cy), c.rings[h].data(), (int)c.rings[h].size(),
                                                          nullptr, 0));
        }
        // The area check finds gaps and overlaps that the centroid check cannot. The reflex case
        // expects 100 for the square, less 6 for the notch and 4 for the hole, which is 90.
        double expected = RingArea(c.rings[0]);
        for (size_t h = 1; h < c.rings.size(); ++h)
            expected -= RingArea(c.rings[h]);
        // The tolerance grows with the area, since the rounding of thousands of summed triangles
        // does too; the zigzag covers about 30,000, which allows about 3e-5.
        EXPECT_NEAR(covered, expected, 1e-9 * std::max(1.0, expected));
    }
}

TEST(PolygonTriangulator, DegenerateRingsEndWithoutTriangles)
{
    std::vector<uint32_t> triangles;
    // No ring at all, two points, and four points on one line: each is refused and leaves the
    // output list empty.
    EXPECT_FALSE(EKPolygonTriangulator::Triangulate({}, triangles));
    EXPECT_FALSE(EKPolygonTriangulator::Triangulate({{{0, 0}, {1, 1}}}, triangles));
    EXPECT_FALSE(EKPolygonTriangulator::Triangulate({{{0, 0}, {1, 1}, {2, 2}, {3, 3}}}, triangles));
    EXPECT_TRUE(triangles.empty());
    // A bow tie still ends.
    EKPolygonTriangulator::Triangulate({{{0, 0}, {2, 2}, {2, 0}, {0, 2}}}, triangles);
}

TEST(RayHit, TrianglesAndSpheres)
{
    const EKVec3d a(0, 0, 0), b(10, 0, 0), c(0, 10, 0);
    double t = 0.0;
    EXPECT_TRUE(EKRayHit::Triangle(EKVec3d(1, 1, 5), EKVec3d(0, 0, -1), a, b, c, t));
    EXPECT_DOUBLE_EQ(t, 5.0);
    // Both faces count; behind the origin does not.
    EXPECT_TRUE(EKRayHit::Triangle(EKVec3d(1, 1, -5), EKVec3d(0, 0, 1), a, b, c, t));
    // The same start as the first ray but turned away, so the plane lies at t = -5.
    EXPECT_FALSE(EKRayHit::Triangle(EKVec3d(1, 1, 5), EKVec3d(0, 0, 1), a, b, c, t));
    // (9, 9) is inside the triangle's bounding box but beyond its slanted edge, where x + y = 10.
    EXPECT_FALSE(EKRayHit::Triangle(EKVec3d(9, 9, 5), EKVec3d(0, 0, -1), a, b, c, t));
    // Far from the world origin, as a model on the globe is.
    const EKVec3d far(6378137.0, 0, 0);
    EXPECT_TRUE(EKRayHit::Triangle(far + EKVec3d(1, 1, 5), EKVec3d(0, 0, -1), far + a, far + b, far + c, t));
    // Near 6.4 million a double resolves about 1e-9, so the result cannot be asked to be exact as
    // it is near the origin.
    EXPECT_NEAR(t, 5.0, 1e-6);

    EXPECT_TRUE(EKRayHit::Sphere(EKVec3d(0, 0, 10), EKVec3d(0, 0, -1), EKVec3d::ZERO, 2.0, t));
    // The start is 10 from the centre and the radius is 2, so the near side is met at 8.
    EXPECT_DOUBLE_EQ(t, 8.0);
    EXPECT_TRUE(EKRayHit::Sphere(EKVec3d(0, 0, 1), EKVec3d(0, 0, -1), EKVec3d::ZERO, 2.0, t));
    // A ray that starts inside the sphere counts as a hit at distance 0, not at the far side.
    EXPECT_DOUBLE_EQ(t, 0.0);
    // This ray passes the centre at distance 5, outside the radius of 2.
    EXPECT_FALSE(EKRayHit::Sphere(EKVec3d(5, 0, 10), EKVec3d(0, 0, -1), EKVec3d::ZERO, 2.0, t));
}

TEST(RayHit, AClosedMeshIsHitAtItsNearFace)
{
    // A unit cube at (10, 0, 0) .. (11, 1, 1): a ray along +x crosses its near and far faces.
    const EKVec3d corners[8] = {{10, 0, 0}, {11, 0, 0}, {11, 1, 0}, {10, 1, 0},
                                {10, 0, 1}, {11, 0, 1}, {11, 1, 1}, {10, 1, 1}};
    // Three indices per triangle and two triangles per side of the cube, 36 in all.
    const uint32_t faces[] = {0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6, 0, 4, 5, 0, 5, 1,
                              3, 2, 6, 3, 6, 7, 1, 5, 6, 1, 6, 2, 0, 3, 7, 0, 7, 4};
    struct Case
    {
        EKVec3d origin;
        EKVec3d direction;
        double expected;
    };
    // From x = 0 the faces lie at 10 and 11; from x = 20, looking back, at 9 and 10. The smaller
    // one must win whatever the order of the triangles. With y = 0.5 and z = 0.3 the ray misses
    // the diagonal shared by the two triangles of a side.
    const Case cases[] = {{{0, 0.5, 0.3}, {1, 0, 0}, 10.0}, {{20, 0.5, 0.3}, {-1, 0, 0}, 9.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        double t = 0.0;
        // The count passed is that of the indices, 36, not of the triangles.
        ASSERT_TRUE(EKRayHit::NearestTriangle(corners, faces, sizeof faces / sizeof faces[0], c.origin, c.direction, t));
        EXPECT_NEAR(t, c.expected, 1e-9);
    }
}

} // namespace
