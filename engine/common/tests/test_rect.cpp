// Pixel and map rectangles, and the geographic box.
#include <gtest/gtest.h>

#include <cmath>

#include "ekgeobbox.h"
#include "ekrect.h"

using namespace EKC;

TEST(Rect2i, BigTopOrderAndPointTests)
{
    const EKRect2i r(10, 50, 30, 20); // left, top, right, bottom
    EXPECT_EQ(r.Width(), 20);
    // Top minus bottom, 50 - 20 = 30, for rectangles whose larger y is in the top slot.
    EXPECT_EQ(r.HeightBigTop(), 30);
    // All four edges count as inside, so the two opposite corners (10, 20) and (30, 50) both hit.
    EXPECT_TRUE(r.PtInRectBigTop(EKPoint2i(10, 20)));
    EXPECT_TRUE(r.PtInRectBigTop(EKPoint2i(30, 50)));
    EXPECT_FALSE(r.PtInRectBigTop(EKPoint2i(31, 30)));
    EXPECT_FALSE(r.PtInRectBigTop(EKPoint2i(20, 19)));
    // Built the other way round (bottom in the top slot), PtInRect still answers.
    const EKRect2i flipped(10, 20, 30, 50);
    for (const EKPoint2i& p : {EKPoint2i(15, 25), EKPoint2i(10, 50), EKPoint2i(30, 20)}) {
        EXPECT_TRUE(r.PtInRect(p));
        EXPECT_TRUE(flipped.PtInRect(p));
    }
    EXPECT_FALSE(flipped.PtInRect(EKPoint2i(15, 51)));
    // The big-top test needs bottom <= y <= top. Here that is 50 <= 25 <= 20, so a rectangle built
    // the other way round holds no point.
    EXPECT_FALSE(flipped.PtInRectBigTop(EKPoint2i(15, 25)));
    EXPECT_EQ(EKRect2i(), EKRect2i(0, 0, 0, 0));
}

TEST(Rect2d, EmptyUnionAndIntersection)
{
    EKRect2d r;
    EXPECT_TRUE(r.IsEmpty());
    EXPECT_EQ(r, EKRect2d(0, 0, 0, 0));
    EXPECT_TRUE(EKRect2d(0, 1, 5, 1).IsEmpty()); // no height
    EXPECT_TRUE(EKRect2d(5, 2, 0, 1).IsEmpty()); // right left of left
    // Every ordered comparison with NaN is false, so the emptiness test has to be phrased so that
    // NaN ends up on the empty side.
    EXPECT_TRUE(EKRect2d(0, std::nan(""), 1, 0).IsEmpty());

    const EKRect2d a(0, 10, 10, 0);
    r.Union(a);
    EXPECT_EQ(r, a);
    r.Union(EKRect2d());
    EXPECT_EQ(r, a);
    // Each edge takes the outer value: left min(0, -5), top max(10, 3), right max(10, 2), bottom
    // min(0, -1). The centre is then (5 / 2, 9 / 2).
    r.Union(EKRect2d(-5, 3, 2, -1));
    EXPECT_EQ(r, EKRect2d(-5, 10, 10, -1));
    EXPECT_EQ(r.CenterPoint(), EKPoint2d(2.5, 4.5));
    r.Union(EKPoint2d(20, 30));
    EXPECT_EQ(r, EKRect2d(-5, 30, 20, -1));

    EKRect2d i = a;
    // Each edge takes the inner value: left max(0, 5), top min(10, 20), right min(10, 15), bottom
    // max(0, 5).
    EXPECT_TRUE(i.IntersectRect(EKRect2d(5, 20, 15, 5)));
    EXPECT_EQ(i, EKRect2d(5, 10, 10, 5));
    i = a;
    EXPECT_FALSE(i.IntersectRect(EKRect2d(10, 20, 15, 5))); // shares an edge only
    EXPECT_TRUE(i.IsEmpty());
    r.SetEmpty();
    EXPECT_TRUE(r.IsEmpty());

    // Unlike IntersectRect, which needs a shared area, IsIntersect accepts a shared edge. The
    // optional tolerance widens that: the 0.1 gap two lines down is within 0.2.
    EXPECT_TRUE(a.IsIntersect(EKRect2d(10, 20, 15, 5)));
    EXPECT_FALSE(a.IsIntersect(EKRect2d(10.1, 20, 15, 5)));
    EXPECT_TRUE(a.IsIntersect(EKRect2d(10.1, 20, 15, 5), 0.2));
    EXPECT_TRUE(a.PtInRect(10, 0));
    EXPECT_FALSE(a.PtInRect(10 + 1e-9, 0));
    EXPECT_TRUE(a.PtInRect(10 + 1e-9, 0, 1e-8));

    EKRect2d g = a;
    g.Inflate(2);
    EXPECT_EQ(g, EKRect2d(-2, 12, 12, -2));
    EXPECT_DOUBLE_EQ(g.Width(), 14.0);
    EXPECT_DOUBLE_EQ(g.Height(), 14.0);
}

TEST(Rect2d, IsClipBlockLeavesOneRectangleOrNothing)
{
    const EKRect2d base(0, 10, 10, 0);
    struct Case
    {
        const char* what;
        EKRect2d clip;
        bool block;
        EKRect2d after;
    };
    // The call succeeds only when the clip removes a full-width or full-height strip reaching an
    // edge, since what remains must be one rectangle. A middle band would leave two pieces, a
    // corner an L shape and an inner block a ring, so those leave the rectangle as it was.
    const Case cases[] = {
        {"bottom band", EKRect2d(-1, 4, 11, -1), true, EKRect2d(0, 10, 10, 4)},
        {"top band", EKRect2d(-1, 12, 11, 6), true, EKRect2d(0, 6, 10, 0)},
        {"left band", EKRect2d(-3, 10, 2, 0), true, EKRect2d(2, 10, 10, 0)},
        {"right band", EKRect2d(7, 11, 12, -1), true, EKRect2d(0, 10, 7, 0)},
        {"covers all", EKRect2d(-1, 11, 11, -1), true, EKRect2d()},
        {"middle band", EKRect2d(-1, 6, 11, 4), false, base},
        {"corner", EKRect2d(-1, 4, 4, -1), false, base},
        {"inside", EKRect2d(2, 8, 8, 2), false, base},
        {"outside", EKRect2d(20, 30, 30, 20), false, base},
        {"touching below", EKRect2d(-1, 0, 11, -5), false, base},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, because a successful call cuts the rectangle in place.
        EKRect2d r = base;
        EXPECT_EQ(r.IsClipBlock(c.clip), c.block);
        EXPECT_EQ(r, c.after);
    }
}

TEST(GeoBBox, MergeKeepsSinglePointsAndClampClampsEveryEdge)
{
    EKGeoBBox box;
    EXPECT_TRUE(box.IsEmpty());
    box.Merge(EKPoint3d(116, 40, 5));
    // One point has no width or height, yet the box counts as filled, unlike EKRect2d, where zero
    // height means empty.
    EXPECT_FALSE(box.IsEmpty());
    box.Merge(EKPoint3d(117, 39, -2));
    box.Merge(EKGeoBBox());
    EXPECT_EQ(box.GetGeoBounds(), EKRect2d(116, 40, 117, 39));
    EXPECT_DOUBLE_EQ(box.GetMinZ(), -2.0);
    EXPECT_DOUBLE_EQ(box.GetMaxZ(), 5.0);

    EKGeoBBox v;
    v.SetValue(-200, 190, -95, 80, 0, 1); // west, east, south, north, min z, max z
    EXPECT_EQ(v.GetGeoBounds(), EKRect2d(-200, 80, 190, -95));
    v.ClampToLatLonRange();
    // West -200 becomes -180, east 190 becomes 180 and south -95 becomes -90, while north 80 is
    // already in range. Heights aren't clamped.
    EXPECT_EQ(v.GetGeoBounds(), EKRect2d(-180, 80, 180, -90));
    EXPECT_DOUBLE_EQ(v.GetMaxZ(), 1.0);

    EKGeoBBox b;
    b.SetGeoBounds(EKRect2d(1, 2, 3, 0));
    EXPECT_FALSE(b.IsEmpty());
    b.SetEmpty();
    EXPECT_TRUE(b.IsEmpty());
}
