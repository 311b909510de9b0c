// The last steps of the terrain ray: NaN hits refused, a hit at the origin replaced.
#include "tool/kvrscreenpositiontool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace EKC;
using namespace KVR;

namespace {

TEST(TerrainPosition, HitsBecomeHeightsAboveTheSphere)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The two points differ in all coordinates, so a replaced hit can be told from an output that
    // was left alone.
    const EKPoint3d mouse(12.5, -7.25, 33.0);
    const EKPoint3d before(1.0, 2.0, 3.0);
    struct Case
    {
        const char* name;
        EKVec3d spherical;
        bool found;
        EKPoint3d result;
    };
    // The height is the third component minus 6378137, so 6378187 gives 50. Replacement by mouse
    // needs longitude, latitude and height all at zero; one unit higher, the point stays as it is.
    const Case cases[] = {
        {"ordinary", EKVec3d(116.3, 39.9, 6378137.0 + 50.0), true, EKPoint3d(116.3, 39.9, 50.0)},
        {"below the sphere", EKVec3d(-70.0, -33.0, 6378137.0 - 12.0), true, EKPoint3d(-70.0, -33.0, -12.0)},
        {"NaN longitude", EKVec3d(nan, 39.9, 6378137.0), false, before},
        {"NaN latitude", EKVec3d(116.3, nan, 6378137.0), false, before},
        {"exactly the origin", EKVec3d(0.0, 0.0, 6378137.0), true, mouse},
        {"origin in plan only", EKVec3d(0.0, 0.0, 6378137.0 + 1.0), true, EKPoint3d(0.0, 0.0, 1.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Preset in each round, because a NaN hit must return false and leave the output
        // unchanged.
        EKPoint3d position = before;
        EXPECT_EQ(TerrainPositionFromSpherical(c.spherical, mouse, position), c.found);
        EXPECT_DOUBLE_EQ(position.x, c.result.x);
        EXPECT_DOUBLE_EQ(position.y, c.result.y);
        // The height comes from subtracting two large numbers, so it is compared with a tolerance.
        EXPECT_NEAR(position.z, c.result.z, 1e-6);
    }
}

TEST(TerrainPosition, NoEngineOrNoWindowFindsNothing)
{
    EKPoint3d position(1.0, 2.0, 3.0);
    EXPECT_FALSE(GetTerrainPositionAtScreenPoint(10, 10, position, nullptr));
    // Works on the same position as the call before, so the checks below cover both.
    GetGeoPositionAtScreenPoint(position, EKPoint2i(10, 10), nullptr);
    EXPECT_EQ(position.x, 1.0);
    EXPECT_EQ(position.y, 2.0);
    EXPECT_EQ(position.z, 3.0);
}

} // namespace
