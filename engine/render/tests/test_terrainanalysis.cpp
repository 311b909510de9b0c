// Profiles, ground lengths, cut and fill, flooding and lines of sight over analytic terrains.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analyticterrain.h"
#include "ek3danalysis.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "ekggrid.h"

using namespace EKC;
using AnalyticTerrain::At;
using AnalyticTerrain::EastOf;

namespace {

// The height provider sits on the grid and the analysis holds a pointer to that grid, so a terrain
// set at any point in a test is what the next analysis samples.
class TerrainAnalysisTest : public ::testing::Test
{
protected:
    // heightOfEast maps metres east of the meridian to a ground height in metres. Calling this
    // again replaces the terrain on the same grid.
    void SetTerrain(std::function<double(double)> heightOfEast)
    {
        m_Grid.SetHeightProvider(AnalyticTerrain::Of(std::move(heightOfEast)));
    }

    // Passes the points on as they are, even a single one: ProfileRefusesBadInput relies on that
    // to build a line without a segment.
    static EKGeoPolyline3D Line(const std::vector<EKPoint3d>& points)
    {
        EKGeoPolyline3D line;
        line.Make(points.data(), (int)points.size());
        return line;
    }

    // An axis-aligned square of side metres with its south-west corner x metres east.
    static EKGeoPolygon3D Square(double x, double side)
    {
        // Counter-clockwise from the south-west corner, with the first corner repeated to close
        // the ring; hence five points for four corners.
        const EKPoint3d ring[] = {At(x, 0.0), At(x + side, 0.0), At(x + side, side), At(x, side), At(x, 0.0)};
        EKGeoPolygon3D polygon;
        polygon.Make(ring, 5);
        return polygon;
    }

    // Must stay above m_Analysis: members are built in this order and destroyed in reverse, so the
    // grid exists as long as the analysis that points at it.
    EKGGrid m_Grid;
    EK3DAnalysis m_Analysis{&m_Grid};
};

TEST_F(TerrainAnalysisTest, ProfileSamplesEveryStepAndMarksTheEnd)
{
    SetTerrain([](double x) { return 40.0 + 0.02 * x; });
    struct Case
    {
        double length;
        int samples;
        bool endPoint;
    };
    // At a 20 m step, 1010 m gives samples at 0 to 1000 (51) plus a marked end point at 1010. On
    // 1000 m the 51st sample already is the end, so no marked point follows. On 10 m only the
    // start is a sample, and the end is added.
    const Case cases[] = {{1010.0, 51, true}, {1000.0, 51, false}, {10.0, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        EKGeoPolyline3D line = Line({At(0.0), At(c.length)});
        EKArray<EKProfilePoint> points;
        double length = 0.0;
        EKPoint3d highest, lowest, start, end;
        ASSERT_TRUE(m_Analysis.ProfileAnalyse(&line, points, length, highest, lowest, start, end, 20.0));
        ASSERT_EQ(points.GetSize(), c.samples + (c.endPoint ? 1 : 0));
        for (int j = 0; j < c.samples; ++j) {
            EXPECT_EQ(points[j].m_nMarker, 0);
            EXPECT_NEAR(EastOf(points[j].m_Point.x), j * 20.0, 1e-6);
            EXPECT_NEAR(points[j].m_Point.z, 40.0 + 0.02 * j * 20.0, 1e-6);
        }
        // For the 1000 m line this is an ordinary sample with marker 0, for the other two the
        // added end point with marker 1.
        const EKProfilePoint& last = points[points.GetSize() - 1];
        EXPECT_EQ(last.m_nMarker, c.endPoint ? 1 : 0);
        EXPECT_NEAR(EastOf(last.m_Point.x), c.length, 1e-6);
        EXPECT_NEAR(last.m_Point.z, 40.0 + 0.02 * c.length, 1e-6);
        // A 2 % slope adds about 0.2 m over 1010 m, so this tolerance accepts the plan length and
        // the slope length alike.
        EXPECT_NEAR(length, c.length, 0.5);
        // The ground climbs steadily eastwards, which makes the last point the highest and the
        // start the lowest.
        EXPECT_NEAR(highest.z, last.m_Point.z, 1e-9);
        EXPECT_NEAR(lowest.z, 40.0, 1e-9);
        EXPECT_NEAR(start.z, 40.0, 1e-9);
        EXPECT_NEAR(end.z, 40.0 + 0.02 * c.length, 1e-6);
    }
}

TEST_F(TerrainAnalysisTest, ProfileFollowsEverySegmentWithoutRepeatingVertices)
{
    SetTerrain([](double) { return 5.0; });
    // 30 m east then 30 m north: samples at 0, 20, 40 (10 m up the second leg) and 60.
    EKGeoPolyline3D line = Line({At(0.0), At(30.0), At(30.0, 30.0)});
    EKArray<EKProfilePoint> points;
    double length = 0.0;
    EKPoint3d highest, lowest, start, end;
    ASSERT_TRUE(m_Analysis.ProfileAnalyse(&line, points, length, highest, lowest, start, end, 20.0));
    // 60 m of line at 20 m gives 4 points. The corner at 30 m falls between two samples and must
    // not add one.
    ASSERT_EQ(points.GetSize(), 4);
    EXPECT_NEAR(EastOf(points[2].m_Point.x), 30.0, 1e-6);
    // Latitude is in degrees: times kDegree it is radians, times kRadius metres.
    EXPECT_NEAR(points[2].m_Point.y * AnalyticTerrain::kDegree * AnalyticTerrain::kRadius, 10.0, 1e-3);
    // The fourth sample lands exactly on the end of the line at 60 m, so it is no added end point.
    EXPECT_EQ(points[3].m_nMarker, 0);
}

TEST_F(TerrainAnalysisTest, ProfileRefusesBadInput)
{
    EKGeoPolyline3D line = Line({At(0.0), At(100.0)});
    EKGeoPolyline3D single = Line({At(0.0)});
    EKArray<EKProfilePoint> points;
    double length = 0.0;
    EKPoint3d highest, lowest, start, end;
    // NaN needs its own case because each ordered comparison with it is false: a plain test for
    // step <= 0 would let it pass.
    for (double step : {0.0, -5.0, std::nan("")}) {
        SCOPED_TRACE(step);
        EXPECT_FALSE(m_Analysis.ProfileAnalyse(&line, points, length, highest, lowest, start, end, step));
    }
    EXPECT_FALSE(m_Analysis.ProfileAnalyse(&single, points, length, highest, lowest, start, end, 20.0));
    EXPECT_FALSE(m_Analysis.ProfileAnalyse(nullptr, points, length, highest, lowest, start, end, 20.0));
    // A step that would make billions of samples is refused instead of filling memory.
    EXPECT_FALSE(m_Analysis.ProfileAnalyse(&line, points, length, highest, lowest, start, end, 1e-9));
}

TEST_F(TerrainAnalysisTest, GroundLengthFollowsTheSlope)
{
    SetTerrain([](double x) { return 100.0 + x; });
    EKGeoPolyline3D line = Line({At(0.0), At(1000.0)});
    // Ground that rises 1 m per metre makes the length 1000 * sqrt(2) = 1414.21 m.
    EXPECT_NEAR(m_Analysis.GetGroundLength(&line, true, 1.0), 1414.21, 0.5);
    // A step far longer than the line must still take in the heights of both ends; on an even
    // slope that gives the same length.
    EXPECT_NEAR(m_Analysis.GetGroundLength(&line, true, 1e6), 1414.21, 0.5);
}

TEST_F(TerrainAnalysisTest, DigFillOverAnInclinedSquare)
{
    SetTerrain([](double x) { return 40.0 + 0.2 * x; });
    // The ground runs from 40 m at the west edge to 60 m at the east edge and meets the level of
    // 50 m halfway. Each half covers 50 x 100 = 5000 m² and lies 5 m off the level on average,
    // which makes 25000 m³ of cut and as much fill.
    EKGeoPolygon3D square = Square(0.0, 100.0);
    double cut = 0.0, fill = 0.0, cutArea = 0.0, fillArea = 0.0, total = 0.0;
    EKPoint3d highest, lowest;
    ASSERT_TRUE(m_Analysis.DigFillAnalyse(&square, 50.0, cut, fill, cutArea, fillArea, total, highest, lowest, false,
                                          1.0));
    EXPECT_NEAR(cut, 25000.0, 500.0);
    EXPECT_NEAR(fill, 25000.0, 500.0);
    EXPECT_NEAR(cutArea, 5000.0, 100.0);
    EXPECT_NEAR(fillArea, 5000.0, 100.0);
    EXPECT_NEAR(total, 10000.0, 100.0);
    // The extremes come from samples, which may miss the edge by up to a cell: 1 m in position is
    // 0.2 m in height on this slope.
    EXPECT_NEAR(highest.z, 60.0, 0.5);
    EXPECT_NEAR(EastOf(highest.x), 100.0, 1.0);
    EXPECT_NEAR(lowest.z, 40.0, 0.5);
    EXPECT_NEAR(EastOf(lowest.x), 0.0, 1.0);
}

TEST_F(TerrainAnalysisTest, DigFillRefusesPolygonsWithoutThreeDistinctPoints)
{
    struct Case
    {
        const char* name;
        std::vector<EKPoint3d> ring;
    };
    // Each ring is closed, and none encloses an area. The collinear one does have three distinct
    // points and is refused all the same.
    const Case cases[] = {
        {"two points", {At(0.0), At(10.0), At(0.0)}},
        {"repeated points", {At(0.0), At(10.0), At(10.0), At(0.0), At(0.0)}},
        {"collinear", {At(0.0), At(10.0), At(20.0), At(0.0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EKGeoPolygon3D polygon;
        polygon.Make(c.ring.data(), (int)c.ring.size());
        double cut = 0.0, fill = 0.0, cutArea = 0.0, fillArea = 0.0, total = 0.0;
        EKPoint3d highest, lowest;
        EXPECT_FALSE(m_Analysis.DigFillAnalyse(&polygon, 0.0, cut, fill, cutArea, fillArea, total, highest, lowest,
                                               false, 1.0));
    }
}

TEST_F(TerrainAnalysisTest, DigFillCellsGrowWithTheArea)
{
    // A 20 km square at 1 m cells would be 400 million cells; the grid keeps to about 250,000.
    SetTerrain([](double) { return 10.0; });
    EKGeoPolygon3D square = Square(0.0, 20000.0);
    double cut = 0.0, fill = 0.0, cutArea = 0.0, fillArea = 0.0, total = 0.0;
    EKPoint3d highest, lowest;
    ASSERT_TRUE(m_Analysis.DigFillAnalyse(&square, 0.0, cut, fill, cutArea, fillArea, total, highest, lowest, false,
                                          1.0));
    // 250,000 cells over 4e8 m² are about 1600 m² each, or 40 m a side. The area and the volume
    // (4e8 m² times 10 m) must still come out within 1 %.
    EXPECT_NEAR(total, 4e8, 4e6);
    EXPECT_NEAR(cut, 4e9, 4e7);
    // Exactly 0, not merely near it: no ground lies below the level, so nothing may be added to
    // the fill.
    EXPECT_EQ(fill, 0.0);
}

TEST_F(TerrainAnalysisTest, FloodRisesWithTheLevel)
{
    SetTerrain([](double x) { return 40.0 + 0.2 * x; });
    EKGeoPolygon3D square = Square(0.0, 100.0);
    double flooded = 0.0, region = 0.0;
    EKPoint3d highest, lowest;
    // A level of 30 m is below the lowest ground at 40 m, so nothing floods, but this run takes
    // the samples that the fetches below reuse.
    ASSERT_TRUE(m_Analysis.NoSourceFloodAnalyse(&square, 30.0, flooded, region, highest, lowest, false, 1.0));
    EXPECT_EQ(flooded, 0.0);
    EXPECT_NEAR(region, 10000.0, 100.0);
    double previous = 0.0;
    // Runs from below the lowest ground to above the highest. Steps of 2.5 are exact in binary, so
    // 65 itself is reached.
    for (double level = 35.0; level <= 65.0; level += 2.5) {
        SCOPED_TRACE(level);
        double kept = 0.0, keptRegion = 0.0;
        ASSERT_TRUE(m_Analysis.FetchNoSourceFloodAnalyseResult(level, kept, keptRegion, highest, lowest));
        // Raising the level can only add flooded samples, never take one away.
        EXPECT_GE(kept, previous);
        previous = kept;
        EXPECT_EQ(keptRegion, region);
        // A fresh analysis at the level agrees with the kept samples.
        EK3DAnalysis fresh(&m_Grid);
        double freshFlooded = 0.0, freshRegion = 0.0;
        ASSERT_TRUE(fresh.NoSourceFloodAnalyse(&square, level, freshFlooded, freshRegion, highest, lowest, false, 1.0));
        // Compared exactly: both sides must sample the same cells and sum them in the same way.
        EXPECT_EQ(kept, freshFlooded);
        if (level > 40.0 && level < 60.0) {
            // On this slope the water reaches (level - 40) / 0.2 metres east: at 50 m that is 50
            // m, or 5000 m² over the 100 m depth. The tolerance of 150 m² is one and a half
            // columns of 1 m cells.
            EXPECT_NEAR(kept, (level - 40.0) / 0.2 * 100.0, 150.0);
        }
    }
    // The last level, 65 m, is above the highest ground at 60 m, so the whole region is under
    // water.
    EXPECT_EQ(previous, region);
    // The kept samples do not follow the terrain afterwards.
    SetTerrain([](double) { return 1000.0; });
    ASSERT_TRUE(m_Analysis.FetchNoSourceFloodAnalyseResult(70.0, flooded, region, highest, lowest));
    // On ground at 1000 m a level of 70 m would flood nothing. A full region shows that the
    // heights came from the earlier samples.
    EXPECT_EQ(flooded, region);
}

TEST_F(TerrainAnalysisTest, FloodResultNeedsAnAnalysis)
{
    double flooded = 0.0, region = 0.0;
    EKPoint3d highest, lowest;
    // Each test gets its own fixture, so this analysis holds no samples from the flood test above.
    EXPECT_FALSE(m_Analysis.FetchNoSourceFloodAnalyseResult(10.0, flooded, region, highest, lowest));
}

TEST_F(TerrainAnalysisTest, LineOfSightOverARidge)
{
    struct Case
    {
        const char* name;
        bool ridge;
        bool visible;
    };
    const Case cases[] = {{"ridge", true, false}, {"flat", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool ridge = c.ridge;
        // The grid keeps this function, so it captures the flag by value; a reference would dangle
        // once the iteration ends. The ridge rises to 100 m across a sight line that runs level at
        // 10 m.
        SetTerrain([ridge](double x) { return ridge && x >= 375.0 && x <= 425.0 ? 100.0 : 0.0; });
        EKPoint3d obstruction;
        EXPECT_EQ(m_Analysis.LineOfSight(At(0.0, 0.0, 10.0), At(1000.0, 0.0, 10.0), obstruction), c.visible);
        if (!c.visible) {
            // The ridge spans 375 to 425 m; the 10 m on either side leave room for the spacing of
            // the samples along the line.
            EXPECT_GE(EastOf(obstruction.x), 365.0);
            EXPECT_LE(EastOf(obstruction.x), 435.0);
        }
    }
}

// The provider hides the terrain heights without discarding them, so setting it to null brings
// them back. With neither set the height is 0. The provider gives 1 + 2 = 3 here, which cannot be
// mistaken for the terrain's 5.
TEST(GGridHeights, ProviderWinsOverTheTerrainWhileSet)
{
    EKGGrid grid;
    EXPECT_EQ(grid.GetHeight(1.0, 2.0), 0.0);
    grid.SetTerrainHeights([](double, double) { return 5.0; });
    EXPECT_EQ(grid.GetHeight(1.0, 2.0), 5.0);
    grid.SetHeightProvider([](double lon, double lat) { return lon + lat; });
    EXPECT_EQ(grid.GetHeight(1.0, 2.0), 3.0);
    grid.SetHeightProvider(nullptr);
    EXPECT_EQ(grid.GetHeight(1.0, 2.0), 5.0);
}

} // namespace
