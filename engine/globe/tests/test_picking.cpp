// Picking the sphere: the pick ray of a widget pixel and the ground under the mouse.
#include <gtest/gtest.h>

#include "ekmath.h"
#include "ekrenderargs.h"
#include "headlesswindow.h"

using namespace EKC;

namespace {

// The same pixel is resolved twice, once as an explicit pick ray and once through the last mouse
// position, at distances from 1 km to 20,000 km.
TEST(Picking, CentreOfAStraightDownViewIsTheTarget)
{
    struct Case
    {
        double distance;
        int width, height;
    };
    for (const Case& c : {Case{1000.0, 800, 600}, Case{1000000.0, 800, 600}, Case{20000000.0, 1280, 800}}) {
        SCOPED_TRACE(c.distance);
        HeadlessWindow headless(c.width, c.height);
        headless.LookAt(116.3, 39.9, c.distance);
        EKRenderArgs* args = headless.Scene()->GetRenderArgs();
        const EKPoint2i centre(c.width / 2, c.height / 2);
        EKVec3d hit;
        ASSERT_TRUE(args->IntersectRayWithTerrain(centre, hit, true));
        // The result holds longitude and latitude in degrees and the distance from the globe's
        // centre, so a ground hit has z equal to the sphere radius, 6378137 m. The mouse point
        // below gives height above the ground instead, hence 0 there.
        const EKVec3d geo = EKMath::CartesianToSphericalD(hit);
        EXPECT_NEAR(geo.x, 116.3, 1e-6);
        EXPECT_NEAR(geo.y, 39.9, 1e-6);
        EXPECT_NEAR(geo.z, 6378137.0, 0.01);

        headless.window->OnMouseMove(0, centre);
        const EKPoint3d mouse = args->GetGeoMousePointOnTerrain();
        EXPECT_NEAR(mouse.x, 116.3, 1e-6);
        EXPECT_NEAR(mouse.y, 39.9, 1e-6);
        EXPECT_NEAR(mouse.z, 0.0, 0.01);
    }
}

TEST(Picking, PastTheGlobeNothingIsHit)
{
    HeadlessWindow headless;
    headless.LookAt(116.3, 39.9, 20000000.0);
    EKRenderArgs* args = headless.Scene()->GetRenderArgs();
    // A hit comes first, so that the zeros expected further down prove that a miss resets the
    // mouse point rather than that it was never set.
    headless.window->OnMouseMove(0, EKPoint2i(400, 300));
    EXPECT_NE(args->GetGeoMousePointOnTerrain().x, 0.0);
    EKVec3d hit(1, 2, 3);
    EXPECT_FALSE(args->IntersectRayWithTerrain(EKPoint2i(2, 2), hit, true));
    headless.window->OnMouseMove(0, EKPoint2i(2, 2));
    const EKPoint3d mouse = args->GetGeoMousePointOnTerrain();
    EXPECT_EQ(mouse.x, 0.0);
    EXPECT_EQ(mouse.y, 0.0);
    EXPECT_EQ(mouse.z, 0.0);
}

TEST(Picking, HitTestOfAnEmptySceneFindsTheGround)
{
    HeadlessWindow headless;
    EKHitTestItem item;
    // HitTest answers true for bare ground too. IsHit and the renderer tell an object from the
    // ground, and the world position is filled in either way.
    ASSERT_TRUE(headless.Scene()->HitTest(EKPoint2i(400, 300), item, true, true, true, true, 3));
    EXPECT_FALSE(item.IsHit());
    EXPECT_EQ(item.GetRenderer(), nullptr);
    EXPECT_NEAR(item.GetWorldPos().Length(), 6378137.0, 0.01);
}

} // namespace
