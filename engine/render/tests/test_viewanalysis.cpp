// Viewshed, view envelope and line of sight as the analysis actions' clicks drive them.
#include <gtest/gtest.h>

#include "analyticterrain.h"
#include "ek3danalysis.h"
#include "ekggrid.h"
#include "eklineofsightanalysis.h"
#include "ekviewenvelopeanalysis.h"

using namespace EKC;
using AnalyticTerrain::At;
using AnalyticTerrain::EastOf;

namespace {

// Flat ground with a 50 m wall from 200 to 220 m east of the meridian, north-south and 1 km long
// each way.
double Wall(double lon, double lat)
{
    // EastOf turns the longitude into metres; the latitude is converted by hand, from degrees to
    // radians to metres along the meridian.
    const double x = EastOf(lon), y = lat * AnalyticTerrain::kDegree * AnalyticTerrain::kRadius;
    return x >= 200.0 && x <= 220.0 && std::fabs(y) < 1000.0 ? 50.0 : 0.0;
}

// Rays run clockwise from north every 5°.
const int kEast = 18;
// 54 * 5° = 270°, as 18 * 5° = 90° is east.
const int kWest = 54;

TEST(Viewshed, TwoClicksPlaceTheObserverAndTheRadius)
{
    EKGGrid grid;
    grid.SetHeightProvider(&Wall);
    EKViewshedAnalysis viewshed(&grid);
    EXPECT_EQ(viewshed.GetCenterHeight(), 3.0);
    viewshed.SetCenterHeight(5.0);
    viewshed.OnClick(EKPoint2i(10, 10), At(0.0));
    EXPECT_FALSE(viewshed.HasResult());
    viewshed.OnClick(EKPoint2i(100, 10), At(500.0));
    ASSERT_TRUE(viewshed.HasResult());
    // The ground at the first click is 0 m, so the observer's height is just the centre height of
    // 5 m set before the click.
    EXPECT_NEAR(viewshed.GetObserver().z, 5.0, 1e-9);
    EXPECT_NEAR(viewshed.GetRadius(), 500.0, 0.01);

    struct Case
    {
        int ray;
        double distance;
        bool visible;
    };
    // Sample i lies at (i + 1) / 100 of the radius: 5 m apart here.
    const Case cases[] = {
        {kEast, 100.0, true}, {kEast, 195.0, true}, {kEast, 300.0, false},
        {kEast, 500.0, false}, {kWest, 500.0, true}, {0, 500.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ray << " " << c.distance);
        // The inverse of the rule above: 195 m is 195 / 5 - 1 = sample 38, and 500 m is the last
        // one, 99.
        const int sample = int(c.distance / 5.0) - 1;
        EXPECT_EQ(viewshed.IsVisible(c.ray, sample), c.visible);
    }
    EXPECT_NEAR(EastOf(viewshed.GetSample(kEast, 99).x), 500.0, 0.01);
    EXPECT_NEAR(EastOf(viewshed.GetSample(kWest, 99).x), -500.0, 0.01);

    // A third click starts over: only the observer, no result.
    viewshed.OnClick(EKPoint2i(10, 10), At(0.0));
    EXPECT_FALSE(viewshed.HasResult());
    // Drops the observer that the third click placed. Otherwise the next click would count as a
    // radius, and the one after it as a new observer.
    viewshed.Cancel();
    viewshed.OnClick(EKPoint2i(10, 10), At(0.0));
    viewshed.OnClick(EKPoint2i(10, 10), At(0.0));
    EXPECT_FALSE(viewshed.HasResult()) << "a radius of 0 is not taken";
}

TEST(ViewEnvelope, DomeIsBlindBehindTheWall)
{
    // The centre height stays at its default, which puts the eye 3 m above the ground.
    EKGGrid grid;
    grid.SetHeightProvider(&Wall);
    EKViewEnvelopeAnalysis envelope(&grid);
    envelope.OnClick(EKPoint2i(10, 10), At(0.0));
    envelope.OnClick(EKPoint2i(100, 10), At(1000.0));
    ASSERT_TRUE(envelope.HasResult());
    struct Case
    {
        int ray;
        double elevation;
        bool visible;
    };
    // The wall's top is 47 m above the eye at 200 m: about 13° up.
    const Case cases[] = {{kEast, 5.0, false}, {kEast, 12.0, false}, {kEast, 15.0, true},
                          {kEast, 80.0, true}, {kWest, 1.0, true},   {kWest, 0.0, true}};
    // atan(47 / 200) is about 13.2°, so 12° still meets the wall and 15° clears it. To the west
    // the ground is flat and lower than the eye, so even 0° is open.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ray << " " << c.elevation);
        EXPECT_EQ(envelope.IsDomePointVisible(c.ray, c.elevation), c.visible);
    }
    envelope.Clear();
    EXPECT_FALSE(envelope.HasResult());
    // This direction is open while there is a result; without one each query must answer false.
    EXPECT_FALSE(envelope.IsDomePointVisible(kWest, 45.0));
}

TEST(LineOfSightTool, TwoClicksTestTheSight)
{
    EKGGrid grid;
    grid.SetHeightProvider(&Wall);
    EK3DAnalysis analysis(&grid);
    EKLineOfSightAnalysis sight(&analysis);
    struct Case
    {
        double from;
        double to;
        bool visible;
    };
    // The wall stands at 200 to 220 m. Only the second line crosses it; the third starts beyond it
    // and the others end before it.
    const Case cases[] = {{0.0, 150.0, true}, {0.0, 400.0, false}, {300.0, 1000.0, true}, {-500.0, 0.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " " << c.to);
        sight.OnClick(EKPoint2i(0, 0), At(c.from));
        // The first click of a pair must drop the result of the previous pair, since one tool runs
        // through all the cases.
        EXPECT_FALSE(sight.HasResult());
        sight.OnClick(EKPoint2i(50, 0), At(c.to));
        ASSERT_TRUE(sight.HasResult());
        EXPECT_EQ(sight.IsVisible(), c.visible);
        // No line starts on the wall, so the ground is 0 m there and a positive height shows the
        // eye has been raised.
        EXPECT_GT(sight.GetFrom().z, 0.0) << "the ends stand above the ground";
        if (!c.visible) {
            // The wall's extent with 5 m to spare on either side for the sampling along the line.
            EXPECT_GE(EastOf(sight.GetObstruction().x), 195.0);
            EXPECT_LE(EastOf(sight.GetObstruction().x), 225.0);
        }
    }
    sight.OnClick(EKPoint2i(0, 0), At(0.0));
    sight.Cancel();
    sight.OnClick(EKPoint2i(0, 0), At(0.0));
    EXPECT_FALSE(sight.HasResult()) << "a click after a cancel places a new observer";
}

} // namespace
