// Geometry services: lengths, areas, buffers and spline smoothing on the engine's sphere.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "ekgeogroundoverlay.h"
#include "ekgeomodel.h"
#include "ekgeomultigeometry.h"
#include "ekgeoscontext.h"
#include "ekgeoscreenobj.h"
#include "ekgeopoint3d.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"

using namespace EKC;

namespace {

// The radius handed to the length calls, and also used to work out the expected distances, so both
// sides of a comparison rest on the same sphere.
constexpr double kRadius = 6378137.0;
constexpr double kPi = 3.14159265358979323846;

// Longitude span of a distance along a parallel.
double DegreesEast(double metres, double latitude)
{
    // A parallel at this latitude has the radius kRadius * cos(latitude). Metres divided by that
    // give radians, then degrees: 1000 m at 40 degrees is about 0.01173 degrees. At a pole the
    // cosine approaches zero and the result is of no use.
    return metres / (kRadius * std::cos(latitude * kPi / 180.0)) * 180.0 / kPi;
}

// A two-point line of a known ground length, starting at longitude 100. Both ends have the same
// height.
EKGeoPolyline3D EastWestLine(double metres, double latitude, double height = 0.0)
{
    const std::vector<EKPoint3d> points = {{100.0, latitude, height},
                                           {100.0 + DegreesEast(metres, latitude), latitude, height}};
    EKGeoPolyline3D line;
    line.Make(points.data(), 2);
    return line;
}

// Here the result is a finished polygon; Make closes the ring, so it holds five points.
EKGeoPolygon3D Square(double west, double south, double size)
{
    const std::vector<EKPoint3d> ring = {
        {west, south, 0}, {west + size, south, 0}, {west + size, south + size, 0}, {west, south + size, 0}};
    EKGeoPolygon3D polygon;
    polygon.Make(ring.data(), 4);
    return polygon;
}

} // namespace

TEST(GeoServices, SphereLengthOfOneKilometre)
{
    EXPECT_NEAR(EastWestLine(1000.0, 40.0).GetSphereLength(kRadius), 1000.0, 0.5);

    // Parts add up; heights do not count on the sphere.
    EKGeoPolyline3D twoParts = EastWestLine(1000.0, 40.0, 500.0);
    const EKGeoPolyline3D other = EastWestLine(250.0, 10.0);
    // Point 0 of the other line is passed by pointer, so that line has to stay alive during the
    // call. The expected total is 1000 + 250, unchanged by the first part's height of 500.
    twoParts.AddSub(other.GetPoints(0), 2);
    EXPECT_NEAR(twoParts.GetSphereLength(kRadius), 1250.0, 0.5);
}

// The flag decides whether heights count. A vertical line separates the two cases sharply: 100 m
// with heights, 0 without.
TEST(GeoServices, SpaceLengthWithAndWithoutHeights)
{
    const std::vector<EKPoint3d> upright = {{116.0, 40.0, 0.0}, {116.0, 40.0, 100.0}};
    EKGeoPolyline3D mast;
    mast.Make(upright.data(), 2);
    EXPECT_NEAR(mast.GetSpaceLength(true, kRadius), 100.0, 1e-6);
    EXPECT_NEAR(mast.GetSpaceLength(false, kRadius), 0.0, 1e-6);

    // Raised by h, the same line is longer by the factor (R + h) / R.
    const double ground = EastWestLine(1000.0, 40.0, 0.0).GetSpaceLength(true, kRadius);
    // The height is a thousandth of the radius, so the factor comes out as 1.001.
    const double raised = EastWestLine(1000.0, 40.0, 6378.137).GetSpaceLength(true, kRadius);
    EXPECT_NEAR(ground, 1000.0, 0.5);
    EXPECT_NEAR(raised / ground, 1.001, 1e-9);
    // With heights ignored, the raised line measures the same as the one on the ground.
    EXPECT_NEAR(EastWestLine(1000.0, 40.0, 6378.137).GetSpaceLength(false, kRadius), ground, 1e-6);
}

TEST(GeoServices, PolygonAreaOnTheSphere)
{
    const EKGeoPolygon3D square = Square(0.0, 0.0, 0.01);
    // 0.01 degrees is about 1113.2 m on this sphere, and its square is about 1239200 square
    // metres.
    EXPECT_NEAR(square.GetArea(), 1239200.0, 1239200.0 * 0.005);

    // Holes are taken away.
    EKGeoPolygon3D holed = Square(0.0, 0.0, 0.01);
    const EKGeoPolygon3D hole = Square(0.0025, 0.0025, 0.005);
    // The hole is read back from a polygon and is therefore already closed. Its sides are half as
    // long, so it removes a quarter and 0.75 remains.
    holed.AddSub(hole.GetPoints(0), hole.GetSubPntCount(0));
    EXPECT_NEAR(holed.GetArea() / square.GetArea(), 0.75, 0.001);

    // The same square far north covers less ground; ring order does not matter.
    EKGeoPolygon3D north = Square(10.0, 60.0, 0.01);
    north.Reverse();
    // East-west distances shrink with the cosine of the latitude. The middle of the square, 60.005
    // degrees, gives a ratio of about 0.4999.
    EXPECT_NEAR(north.GetArea() / square.GetArea(), std::cos(60.005 * kPi / 180.0), 0.001);

    EKGeoPolygon3D degenerate;
    const std::vector<EKPoint3d> two = {{0, 0, 0}, {1, 1, 0}};
    degenerate.Make(two.data(), 2);
    // Two points enclose nothing, and neither does a polygon without rings; both give 0 and not an
    // error.
    EXPECT_DOUBLE_EQ(degenerate.GetArea(), 0.0);
    EXPECT_DOUBLE_EQ(EKGeoPolygon3D().GetArea(), 0.0);
}

TEST(GeoServices, PointBufferIsACircle)
{
    const EKGeoPoint3D point(116.39, 39.91, 50.0);
    // For a point the first argument is the radius, the second the arc step in degrees, and the
    // last asks for heights to be kept.
    std::unique_ptr<EKGeoPolygon3D> circle(point.CreateBuffer(10.0, 5.0, false));
    ASSERT_NE(circle, nullptr);
    // The buffer is a polygon of 72 sides, a little smaller than the true circle, which the margin
    // of 2 percent allows for.
    EXPECT_NEAR(circle->GetArea(), kPi * 100.0, kPi * 100.0 * 0.02);
    EXPECT_EQ(circle->GetAltitudeMode(), 0);
    // The point stands at 50, but heights were not requested, so the ring lies at 0.
    EXPECT_DOUBLE_EQ(circle->GetPoints(0)[0].z, 0.0);
    // 18 segments per quarter circle for 5 degree arcs, plus the closing point.
    EXPECT_EQ(circle->GetSubPntCount(0), 73);
    const EKPoint3d centre = circle->GetPosition();
    EXPECT_NEAR(centre.x, 116.39, 1e-6);
    EXPECT_NEAR(centre.y, 39.91, 1e-6);
}

// For a line the first argument is the full width, so 20 reaches 10 m to either side.
TEST(GeoServices, LineBufferWidthCornersAndEnds)
{
    const EKGeoPolyline3D line = EastWestLine(1000.0, 30.0);
    struct Case
    {
        const char* name;
        unsigned char roundEnds;
        double expected;
    };
    // The flat strip covers 1000 * 20 = 20000 square metres. Round ends add two half discs of
    // radius 10, together pi * 100, or about 314.
    for (const Case& c : {Case{"flat ends", 0, 20000.0}, Case{"round ends", 1, 20000.0 + kPi * 100.0}}) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<EKGeoPolygon3D> buffer(line.CreateBuffer(20.0, 0, 5.0, c.roundEnds, 0));
        ASSERT_NE(buffer, nullptr);
        EXPECT_NEAR(buffer->GetArea(), c.expected, c.expected * 0.03);
    }
    std::unique_ptr<EKGeoPolygon3D> flat(line.CreateBuffer(20.0, 0, 5.0, 0, 0));
    std::unique_ptr<EKGeoPolygon3D> round(line.CreateBuffer(20.0, 0, 5.0, 1, 0));
    // The 3 percent margin above is about 600 and would hide the 314 that the ends add, so the two
    // buffers are compared directly.
    EXPECT_GT(round->GetArea(), flat->GetArea() + 250.0);

    // A right-angled corner: a mitred corner fills the square a round one cuts off.
    const std::vector<EKPoint3d> bend = {{0.0, 0.0, 0}, {0.01, 0.0, 0}, {0.01, 0.01, 0}};
    EKGeoPolyline3D corner;
    corner.Make(bend.data(), 3);
    std::unique_ptr<EKGeoPolygon3D> mitred(corner.CreateBuffer(200.0, 0, 5.0, 0, 0));
    std::unique_ptr<EKGeoPolygon3D> rounded(corner.CreateBuffer(200.0, 1, 5.0, 0, 0));
    ASSERT_NE(mitred, nullptr);
    ASSERT_NE(rounded, nullptr);
    // At a half width of 100 m the outer corner is a 100 by 100 square when mitred and a quarter
    // disc when round. The difference is 10000 * (1 - pi / 4), about 2146 square metres.
    EXPECT_NEAR(mitred->GetArea() - rounded->GetArea(), 100.0 * 100.0 * (1.0 - kPi / 4.0), 100.0);
}

TEST(GeoServices, PolygonBufferGrowsByTheHalfWidth)
{
    const EKGeoPolygon3D square = Square(0.0, 0.0, 0.01);
    std::unique_ptr<EKGeoPolygon3D> grown(square.CreateBuffer(20.0, 1, 5.0, 0, 0));
    ASSERT_NE(grown, nullptr);
    const double side = std::sqrt(square.GetArea());
    // Growing by 10 m adds a strip along each of the four sides and a quarter disc at each corner;
    // the four quarters make one full disc of radius 10.
    const double expected = square.GetArea() + 4.0 * side * 10.0 + kPi * 100.0;
    EXPECT_NEAR(grown->GetArea(), expected, expected * 0.001);
}

TEST(GeoServices, BufferKeepsHeightsOnRequest)
{
    EKGeoPoint3D point(10.0, 20.0, 50.0);
    // A mode other than the default 0, so that finding it on the buffer shows it was taken from
    // the point.
    point.SetAltitudeMode(2);
    std::unique_ptr<EKGeoPolygon3D> circle(point.CreateBuffer(10.0, 30.0, true));
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->GetAltitudeMode(), 2);
    // Steps of 30 degrees still give 12 segments, so index 3 is well inside the ring.
    EXPECT_DOUBLE_EQ(circle->GetPoints(0)[3].z, 50.0);
}

// Bad sizes, bad arc steps and empty shapes are answered with a null pointer, which callers have
// to check before use.
TEST(GeoServices, BufferRefusesUnusableInput)
{
    const EKGeoPoint3D point(10.0, 20.0, 0.0);
    const EKGeoPolyline3D line = EastWestLine(100.0, 0.0);
    EXPECT_EQ(point.CreateBuffer(0.0, 5.0, false), nullptr);
    EXPECT_EQ(point.CreateBuffer(-3.0, 5.0, false), nullptr);
    EXPECT_EQ(point.CreateBuffer(10.0, 0.0, false), nullptr);
    // NaN fails every ordered comparison, so a test for zero or less would not catch it.
    EXPECT_EQ(point.CreateBuffer(NAN, 5.0, false), nullptr);
    EXPECT_EQ(line.CreateBuffer(20.0, 0, -1.0, 0, 0), nullptr);
    EXPECT_EQ(EKGeoPolyline3D().CreateBuffer(20.0, 0, 5.0, 0, 0), nullptr);
    EXPECT_EQ(EKGeoPolygon3D().CreateBuffer(20.0, 0, 5.0, 0, 0), nullptr);
}

// Smoothing adds points between the vertices but must leave the vertices themselves exactly where
// they were.
TEST(GeoServices, SmoothToSplinePassesThroughEveryVertex)
{
    const std::vector<EKPoint3d> zigzag = {{0, 0, 0}, {1, 1, 10}, {2, 0, 20}, {3, 1, 30}, {4, 0, 40}};
    for (int n : {1, 2}) {
        SCOPED_TRACE(n);
        EKGeoPolyline3D line;
        line.Make(zigzag.data(), int(zigzag.size()));
        line.SmoothToSpline(n);
        // Each stretch between two vertices is cut into 8 * n pieces. Five vertices make four
        // stretches, so n = 1 gives 33 points and n = 2 gives 65.
        const int segments = 8 * n;
        ASSERT_EQ(line.GetSubPntCount(0), 4 * segments + 1);
        for (size_t k = 0; k < zigzag.size(); ++k) {
            // Vertex k is found at k * segments and is compared exactly, height included.
            EXPECT_EQ(line.GetPoints(0)[k * size_t(segments)], zigzag[k]) << k;
        }
        // Between two vertices the curve leaves the straight chord.
        EXPECT_GT(std::fabs(line.GetPoints(0)[segments / 2].y - 0.5), 1e-3);
    }

    // Points on a straight line stay on it.
    const std::vector<EKPoint3d> straight = {{0, 0, 0}, {1, 2, 0}, {3, 6, 0}};
    EKGeoPolyline3D line;
    line.Make(straight.data(), 3);
    line.SmoothToSpline(1);
    for (int i = 0; i < line.GetSubPntCount(0); ++i) {
        // The three vertices lie on y = 2x at uneven distances, so spacing alone must not bend the
        // curve.
        EXPECT_NEAR(line.GetPoints(0)[i].y, 2.0 * line.GetPoints(0)[i].x, 1e-9);
    }

    // Two points, or a repeated point, have nothing to smooth away.
    const std::vector<EKPoint3d> pair = {{0, 0, 0}, {0, 0, 0}, {1, 1, 0}};
    EKGeoPolyline3D shortLine;
    shortLine.Make(pair.data(), 3);
    // The first two of the three points coincide, and the line must come back with the same count.
    shortLine.SmoothToSpline(1);
    EXPECT_EQ(shortLine.GetSubPntCount(0), 3);
    shortLine.SmoothToSpline(0);
    EXPECT_EQ(shortLine.GetSubPntCount(0), 3);
}

// Computes reference values on one thread, then has eight threads repeat the work on the same
// constant shapes, 20 times each.
TEST(GeoServices, WorkOnManyThreadsAtOnce)
{
    const EKGeoPolygon3D square = Square(30.0, 30.0, 0.01);
    const EKGeoPolyline3D line = EastWestLine(1000.0, 30.0);
    std::unique_ptr<EKGeoPolygon3D> expectedBuffer(line.CreateBuffer(20.0, 1, 5.0, 1, 0));
    const double expectedBufferArea = expectedBuffer->GetArea();
    const double expectedArea = square.GetArea();

    // One slot per thread: no two threads write to the same element, so no lock is needed.
    std::vector<int> failures(8, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < failures.size(); ++t) {
        // The index is captured by value because the loop changes it while threads are running.
        // The rest is captured by reference, which holds only because the threads are joined
        // before those objects go away.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                std::unique_ptr<EKGeoPolygon3D> buffer(line.CreateBuffer(20.0, 1, 5.0, 1, 0));
                // Exact comparison is intended, since equal input must give identical results on
                // any thread. The null check comes first to protect the call after it.
                if (!buffer || buffer->GetArea() != expectedBufferArea || square.GetArea() != expectedArea) {
                    ++failures[t];
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        // The failure counts may be read only after the threads have finished.
        thread.join();
    }
    for (int failed : failures) {
        EXPECT_EQ(failed, 0);
    }
}

// Converts each kind of geometry and checks the GEOS type, or that no GEOS geometry results.
TEST(GeoServices, GeosFormOfEveryKind)
{
    // Uses longitude and latitude directly as plane coordinates and reports success, so the
    // outcome depends on the geometry alone.
    const EKGeosContext::Transform identity = [](const EKPoint3d& p, EKPoint2d& plane) {
        plane = EKPoint2d(p.x, p.y);
        return true;
    };
    struct Case
    {
        const char* name;
        std::function<EKGeometry*()> make;
        // The expected GEOS type, or -1 where the conversion must give null.
        int geosType;
    };
    const std::vector<Case> cases = {
        {"point", [] { return new EKGeoPoint3D(1, 2, 3); }, GEOS_POINT},
        {"line", [] { return new EKGeoPolyline3D(EastWestLine(100.0, 0.0)); }, GEOS_LINESTRING},
        {"two-part line",
         [] {
             auto* line = new EKGeoPolyline3D(EastWestLine(100.0, 0.0));
             // The temporary line lives until the end of this statement, so its points can be read
             // during the call but not kept by pointer.
             line->AddSub(EastWestLine(100.0, 1.0).GetPoints(0), 2);
             return line;
         },
         GEOS_MULTILINESTRING},
        {"polygon", [] { return new EKGeoPolygon3D(Square(0, 0, 1)); }, GEOS_POLYGON},
        {"multi",
         [] {
             auto* multi = new EKGeoMultiGeometry;
             // A collection stays a collection even with a single member.
             multi->Add(new EKGeoPoint3D(1, 2, 3));
             return multi;
         },
         GEOS_GEOMETRYCOLLECTION},
        {"model without box",
         [] {
             auto* model = new EKGeoModel;
             // Without a box the model has no extent, so only its position is left to convert.
             model->SetPosition(5, 6, 0);
             return model;
         },
         GEOS_POINT},
        {"model with box",
         [] {
             auto* model = new EKGeoModel;
             // With a box the model has a footprint and becomes a polygon.
             model->SetBBox(EKBBox(EKVec3d(-10, -10, 0), EKVec3d(10, 10, 5)));
             return model;
         },
         GEOS_POLYGON},
        {"ground overlay",
         [] {
             auto* overlay = new EKGeoGroundOverlay;
             overlay->SetDataRect(EKRect2d(0, 1, 1, 0));
             return overlay;
         },
         GEOS_POLYGON},
        {"screen text", [] { return new EKGeoScreenText; }, -1},
        {"empty line", [] { return new EKGeoPolyline3D; }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<EKGeometry> geometry(c.make());
        const EKGeosContext::GeometryPtr geos = EKGeosContext::FromGeometry(*geometry, identity);
        if (c.geosType < 0) {
            EXPECT_EQ(geos, nullptr);
        } else {
            // Stops this test before a null geometry reaches the GEOS call below.
            ASSERT_NE(geos, nullptr);
            // The context comes from the same class that made the geometry. The smart pointer
            // keeps ownership; GEOS just borrows it here.
            EXPECT_EQ(GEOSGeomTypeId_r(EKGeosContext::Get(), geos.get()), c.geosType);
        }
    }
}
