// Frustum: projection matrix, plane extraction and order, containment, line test, scene range.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ekfrustum.h"

using namespace EKC;

namespace {

const double kHalfPi = 1.5707963267948966;
const double kInvSqrt2 = 0.7071067811865476;

// A 90-degree perspective, near 1, far 3, identity view: the volume is |x| <= −z, |y| <= −z,
// −3 <= z <= −1. The window form keeps the planes exact, so points on them test exactly.
EKFrustum MakeUnitFrustum(const EKMatrix4d& view = EKMatrix4d::IDENTITY)
{
    EKFrustum f;
    f.SetProjectionMatrix(EKFrustum::ComputeProMatrix(-1.0, 1.0, 1.0, -1.0, 1.0, 3.0));
    f.SetViewMatrix(view);
    f.UpdateFrustum();
    return f;
}

void ExpectVecNear(const EKVec3d& actual, const EKVec3d& expected, double tolerance = 1e-12)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace

TEST(FrustumProjection, SymmetricPerspectiveHasTheTabledElementsAndZerosElsewhere)
{
    const EKMatrix4d m = EKFrustum::ComputeProMatrix(1.0, kHalfPi, 1.0, 3.0);
    const double expected[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -2, -1}, {0, 0, -3, 0}};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(m[r][c], expected[r][c], 1e-12) << "element (" << r << ", " << c << ")";
        }
    }
}

TEST(FrustumProjection, OffCentreWindowShiftsTheThirdRow)
{
    // Window l = 0, t = 2, r = 4, b = −2 at near 2, far 6.
    const EKMatrix4d m = EKFrustum::ComputeProMatrix(0.0, 2.0, 4.0, -2.0, 2.0, 6.0);
    EXPECT_DOUBLE_EQ(m[0][0], 1.0);
    EXPECT_DOUBLE_EQ(m[1][1], 1.0);
    EXPECT_DOUBLE_EQ(m[2][0], 1.0);
    EXPECT_DOUBLE_EQ(m[2][1], 0.0);
    EXPECT_DOUBLE_EQ(m[2][2], -2.0);
    EXPECT_DOUBLE_EQ(m[2][3], -1.0);
    EXPECT_DOUBLE_EQ(m[3][2], -6.0);
    EXPECT_DOUBLE_EQ(m[3][3], 0.0);
}

TEST(FrustumPlanes, ComeOutBottomFarRightLeftNearTopNormalisedAndFacingInward)
{
    EKFrustum f = MakeUnitFrustum();
    struct Expected
    {
        const char* name;
        EKVec3d normal;
        double d;
    };
    const Expected table[] = {
        {"bottom", {0, kInvSqrt2, -kInvSqrt2}, 0}, {"far", {0, 0, 1}, 3},
        {"right", {-kInvSqrt2, 0, -kInvSqrt2}, 0}, {"left", {kInvSqrt2, 0, -kInvSqrt2}, 0},
        {"near", {0, 0, -1}, -1},                  {"top", {0, -kInvSqrt2, -kInvSqrt2}, 0},
    };
    const EKPlane* planes = f.GetFrustumPlanes();
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(table[i].name);
        ExpectVecNear(planes[i].normal, table[i].normal);
        EXPECT_NEAR(planes[i].d, table[i].d, 1e-12);
        EXPECT_NEAR(planes[i].normal.Length(), 1.0, 1e-12);
        // The centre of the volume is in front of every plane.
        EXPECT_GT(planes[i].GetDistance(EKVec3d(0, 0, -2)), 0.0);
    }
}

TEST(FrustumPlanes, FollowTheViewMatrix)
{
    // Moving the world by −10 along z puts the volume at 7 <= z <= 9 in world space.
    const EKFrustum f = MakeUnitFrustum(EKMatrix4d::Translation(0, 0, -10));
    EXPECT_TRUE(f.Contains(EKVec3d(0, 0, 8)));
    EXPECT_TRUE(f.Contains(EKVec3d(0, 0, 9)));
    EXPECT_FALSE(f.Contains(EKVec3d(0, 0, 9.01)));
    EXPECT_FALSE(f.Contains(EKVec3d(0, 0, -2)));
}

TEST(FrustumContains, PointsOnAPlaneAreInside)
{
    const EKFrustum f = MakeUnitFrustum();
    struct Case
    {
        EKVec3d point;
        bool inside;
    };
    const Case table[] = {
        {{0, 0, -1}, true},       // on the near plane
        {{0, 0, -3}, true},       // on the far plane
        {{-2, 0, -2}, true},      // on the left plane
        {{3, 3, -3}, true},       // on a corner
        {{0, 0, -0.999}, false},  // before the near plane
        {{2.001, 0, -2}, false},  // beyond the right plane
        {{0, 0, -3.001}, false},  // beyond the far plane
    };
    for (const Case& c : table) {
        SCOPED_TRACE(::testing::Message() << c.point.x << ", " << c.point.y << ", " << c.point.z);
        EXPECT_EQ(f.Contains(c.point), c.inside ? 1 : 0);
        EXPECT_EQ(f.ContainsPoint(c.point, 0), c.inside ? 1 : 0);
    }
}

TEST(FrustumContains, SecondPlaneSetIsUsedOnlyWhenAskedAndFilledByRestore)
{
    EKFrustum f = MakeUnitFrustum();
    const EKVec3d outside(0, 0, 5);
    // Default planes (zero normal and distance) hold every point.
    EXPECT_EQ(f.ContainsPoint(outside, 1), 1);
    EXPECT_EQ(f.ContainsPoint(outside, 0), 0);
    f.RestorePalnes();
    EXPECT_EQ(f.ContainsPoint(outside, 1), 0);
    // The copy stays behind when the clipping planes move on.
    f.SetViewMatrix(EKMatrix4d::Translation(0, 0, -7));
    f.UpdateFrustum();
    EXPECT_EQ(f.ContainsPoint(outside, 0), 1);
    EXPECT_EQ(f.ContainsPoint(outside, 1), 0);
}

TEST(FrustumContains, SpheresTouchingFromInsideAreContainedButNotWhollyInside)
{
    const EKFrustum f = MakeUnitFrustum();
    struct Case
    {
        const char* name;
        EKBSphere sphere;
        bool contains;
        bool allOf;
    };
    // The centre (0, 0, −2) is 1 from the near and far planes and √2 from the sides.
    const Case table[] = {
        {"touching near and far", {{0, 0, -2}, 1.0}, true, false},
        {"well inside", {{0, 0, -2}, 0.5}, true, true},
        {"straddling", {{0, 0, -2}, 1.5}, true, false},
        {"touching near from outside", {{0, 0, 0}, 1.0}, true, false},
        {"behind the near plane", {{0, 0, 0.5}, 1.0}, false, false},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(f.Contains(c.sphere), c.contains ? 1 : 0);
        EXPECT_EQ(f.ContainsAllOf(c.sphere), c.allOf ? 1 : 0);
    }
}

TEST(FrustumContains, PointListsNeedOneInsideForContainsAndAllForContainsAllOf)
{
    const EKFrustum f = MakeUnitFrustum();
    const std::vector<EKVec3d> empty;
    const std::vector<EKVec3d> mixed = {{0, 0, 5}, {0, 0, -2}};
    const std::vector<EKVec3d> inside = {{0, 0, -2}, {0.5, 0.5, -1.5}};
    const std::vector<EKVec3d> outside = {{0, 0, 5}, {10, 0, -2}};
    EXPECT_EQ(f.Contains(empty), 0);
    EXPECT_EQ(f.ContainsAllOf(empty), 0);
    EXPECT_EQ(f.Contains(mixed), 1);
    EXPECT_EQ(f.ContainsAllOf(mixed), 0);
    EXPECT_EQ(f.Contains(inside), 1);
    EXPECT_EQ(f.ContainsAllOf(inside), 1);
    EXPECT_EQ(f.Contains(outside), 0);
    EXPECT_EQ(f.ContainsAllOf(outside), 0);
}

TEST(FrustumContains, BoxesStraddlingCountAsContainedButNotWhollyInside)
{
    const EKFrustum f = MakeUnitFrustum();
    struct Case
    {
        const char* name;
        EKBBox box;
        bool contains;
        bool allOf;
        bool visible;
    };
    const Case table[] = {
        {"inside", {{-0.5, -0.5, -2.5}, {0.5, 0.5, -1.5}}, true, true, true},
        {"straddling near", {{-0.5, -0.5, -1.5}, {0.5, 0.5, 0}}, true, false, true},
        {"beyond far", {{-0.5, -0.5, -9}, {0.5, 0.5, -4}}, false, false, false},
        {"right of the volume", {{5, -0.5, -2.5}, {6, 0.5, -1.5}}, false, false, false},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(f.Contains(c.box), c.contains ? 1 : 0);
        EXPECT_EQ(f.containsAllOf(c.box), c.allOf ? 1 : 0);
        EXPECT_EQ(f.IsVisible(c.box), c.visible ? 1 : 0);
    }
}

TEST(FrustumLine, FindsTheFirstPlaneInTableOrderWhoseCrossingIsOnTheVolume)
{
    const EKFrustum f = MakeUnitFrustum();
    double t = -1.0;
    EKVec3d hit;
    // Unlimited: the far plane (second in order) is the first whose crossing lies on the volume.
    ASSERT_EQ(f.IntersectWithLine(EKVec3d(0, 0, 0), EKVec3d(0, 0, -1), t, hit, 0, 0.0), 1);
    EXPECT_NEAR(t, 3.0, 1e-12);
    ExpectVecNear(hit, EKVec3d(0, 0, -3));
    // Limited to 2 the far crossing is skipped and the near one is found.
    ASSERT_EQ(f.IntersectWithLine(EKVec3d(0, 0, 0), EKVec3d(0, 0, -1), t, hit, 1, 2.0), 1);
    EXPECT_NEAR(t, 1.0, 1e-12);
    ExpectVecNear(hit, EKVec3d(0, 0, -1));
    // Limited to 0.5 nothing qualifies.
    EXPECT_EQ(f.IntersectWithLine(EKVec3d(0, 0, 0), EKVec3d(0, 0, -1), t, hit, 1, 0.5), 0);
}

TEST(FrustumLine, RayParallelToEveryPlaneFindsNothingAndLeavesTheOutputs)
{
    const EKFrustum f = MakeUnitFrustum();
    double t = -7.0;
    EKVec3d hit(9, 9, 9);
    EXPECT_EQ(f.IntersectWithLine(EKVec3d(0, 0, -2), EKVec3d(1e-11, 1e-11, 1e-11), t, hit, 0, 0.0), 0);
    EXPECT_EQ(t, -7.0);
    EXPECT_EQ(hit, EKVec3d(9, 9, 9));
}

TEST(FrustumSceneRange, StartsAtOneHundredThenTracksExtentMinimumAndMaximum)
{
    EKFrustum f;
    EXPECT_EQ(f.GetSceneMaxDim(), EKVec3d(100, 100, 100));
    f.UpdateSceneRange(EKVec3d(-5, 2, 0), EKVec3d(3, 7, -9));
    EXPECT_EQ(f.GetSceneMaxDim(), EKVec3d(5, 7, 9));
    EXPECT_EQ(f.GetSceneMin(), EKVec3d(-5, 2, 0));
    EXPECT_EQ(f.GetSceneMax(), EKVec3d(3, 7, -9));
    f.UpdateSceneRange(EKVec3d(-1, -8, 4), EKVec3d(6, 1, 2));
    EXPECT_EQ(f.GetSceneMaxDim(), EKVec3d(6, 8, 9));
    EXPECT_EQ(f.GetSceneMin(), EKVec3d(-5, -8, 0));
    EXPECT_EQ(f.GetSceneMax(), EKVec3d(6, 7, 2));
}

TEST(FrustumView, StartsOutOfDateAndSetViewMatrixMarksItCurrent)
{
    EKFrustum f;
    EXPECT_TRUE(f.IsViewOutOfDate());
    EXPECT_EQ(f.GetViewMatrix(), EKMatrix4d::ZERO);
    f.SetViewMatrix(EKMatrix4d::Translation(1, 2, 3));
    EXPECT_FALSE(f.IsViewOutOfDate());
    EXPECT_EQ(f.GetViewMatrix(), EKMatrix4d::Translation(1, 2, 3));
}
