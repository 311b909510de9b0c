// Route lines of the drive answer read into points.
#include "tool/kvrroutelinepoints.h"

#include <gtest/gtest.h>

#include <vector>

using KVR::ReadRouteLinePoints;

TEST(RouteLinePoints, ReadsThePointsAndSkipsTheRest)
{
    struct Case
    {
        const char* what;
        const char* line;
        std::vector<std::pair<double, double>> points;
    };
    // Elements are judged one by one, so a bad one costs only itself. In the fourth case a
    // non-number, a lone number, an empty element and a bare comma are dropped, and 116.2,39.2
    // after them is still read.
    const Case cases[] = {
        {"closed by a semicolon", "116.1,39.1;116.2,39.2;", {{116.1, 39.1}, {116.2, 39.2}}},
        {"without the closing semicolon", "116.35,39.92;116.36,39.92", {{116.35, 39.92}, {116.36, 39.92}}},
        {"empty", "", {}},
        {"elements that are not two numbers", "x,1;116.1;;,;116.2,39.2;1,y;", {{116.2, 39.2}}},
        {"blanks around the numbers", " 116.1 , 39.1 ;", {{116.1, 39.1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<EKC::EKPoint3d> points = ReadRouteLinePoints(QString::fromUtf8(c.line));
        // The sizes must match before the loop, which indexes the expected list with the positions
        // of the actual one.
        ASSERT_EQ(points.size(), c.points.size());
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_DOUBLE_EQ(points[i].x, c.points[i].first);
            EXPECT_DOUBLE_EQ(points[i].y, c.points[i].second);
            // The text holds no height, so z has to be set to zero.
            EXPECT_EQ(points[i].z, 0.0);
        }
    }
}
