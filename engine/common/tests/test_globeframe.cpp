// Globe frame (Y polar axis), great-circle distance and world/window projection.
#include <gtest/gtest.h>

#include <cmath>

#include "ekmath.h"
#include "expectnear.h"

using namespace EKC;
using TestSupport::ExpectNear;

namespace {

// Checks the globe's coordinate conventions and the projection between world and window against
// values worked out by hand or by a second route. Angles go in as degrees in longitude, latitude
// order, and conversions are tested at known points, by round trip and against a rotation matrix.
// The Projection fixture supplies one viewport and perspective matrix to its tests; its tilted
// view and shifted world serve the round trip, while the other tests build simpler views of their
// own.
constexpr double kR = 6378137.0;
constexpr double kPi = 3.14159265358979323846;

} // namespace

TEST(GlobeFrame, SphericalToCartesianPutsThePoleOnY)
{
    struct Case
    {
        double lon, lat;
        EKVec3d expected;
    };
    // Longitude 0 lies on +Z and longitude 90 on +X, with the north pole on +Y.
    const Case cases[] = {
        {0, 0, EKVec3d(0, 0, kR)},   {90, 0, EKVec3d(kR, 0, 0)},   {0, 90, EKVec3d(0, kR, 0)},
        {180, 0, EKVec3d(0, 0, -kR)}, {-90, 0, EKVec3d(-kR, 0, 0)}, {0, -90, EKVec3d(0, -kR, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lon << "," << c.lat);
        // At 90 degrees the computed cosine is about 6e-17, not zero; times the radius that leaves
        // roughly 4e-10 m, well inside the tolerance.
        ExpectNear(EKMath::SphericalToCartesianD(c.lon, c.lat, kR), c.expected, 1e-6);
    }
}

TEST(GlobeFrame, CartesianToSphericalRoundTrips)
{
    // Each point is longitude, latitude, radius. Latitudes stop short of the poles, where
    // longitude is undefined, and longitudes short of ±180, where the sign could flip.
    const EKVec3d points[] = {
        {116.3, 39.9, kR}, {-74.0, 40.7, kR + 500.0}, {0.0, -89.5, 1000.0}, {179.9, 10.0, kR},
        {-179.9, -45.0, kR - 8000.0}, {12.5, 0.0, 1.0},
    };
    for (const EKVec3d& p : points) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y << "," << p.z);
        const EKVec3d back = EKMath::CartesianToSphericalD(EKMath::SphericalToCartesianD(p.x, p.y, p.z));
        EXPECT_NEAR(back.x, p.x, 1e-9);
        EXPECT_NEAR(back.y, p.y, 1e-9);
        // The factor never drops below 1, so small radii such as 1.0 keep a tolerance of 1e-6.
        EXPECT_NEAR(back.z, p.z, 1e-6 * std::max(1.0, p.z / kR));
    }
    // The zero vector has no direction, so the result must be plain zeros; a NaN would fail the
    // comparison.
    EXPECT_EQ(EKMath::CartesianToSphericalD(EKVec3d::ZERO), EKVec3d::ZERO);
}

TEST(GlobeFrame, LocalFrameTurnsIntoWorldDirections)
{
    const double positions[][2] = {{0, 0}, {116.4, 39.9}, {-74, 40.7}, {150, -33.9}, {-120, 75}, {30, -80}};
    for (const auto& pos : positions) {
        const double lon = pos[0];
        const double lat = pos[1];
        SCOPED_TRACE(testing::Message() << lon << "," << lat);
        // Latitude is negated because a positive turn about X takes +Z towards −Y, while up must
        // rise towards +Y. The tilt has to act before the turn about Y, or up would miss the
        // sphere normal.
        const EKMatrix4d r = EKMatrix4d::RotationXYZ(-lat * kPi / 180.0, lon * kPi / 180.0, 0.0);
        // Up is the unit normal of the sphere.
        ExpectNear(EKVec3d(0, 0, 1).MultiplyMatrix(r), EKMath::SphericalToCartesianD(lon, lat, 1.0), 1e-12);
        // East and north follow growing longitude and latitude.
        const EKVec3d east = EKMath::SphericalToCartesianD(lon + 1e-6, lat, 1.0) - EKMath::SphericalToCartesianD(lon, lat, 1.0);
        // A step of 1e-6 degrees is about 1.7e-8 on the unit sphere, so rounding limits the
        // direction's accuracy and the tolerance is looser than for up. Normalising removes the
        // step length, which for east also shrinks with the cosine of latitude.
        const EKVec3d north = EKMath::SphericalToCartesianD(lon, lat + 1e-6, 1.0) - EKMath::SphericalToCartesianD(lon, lat, 1.0);
        ExpectNear(EKVec3d(1, 0, 0).MultiplyMatrix(r), east.NormalisedCopy(), 1e-6);
        ExpectNear(EKVec3d(0, 1, 0).MultiplyMatrix(r), north.NormalisedCopy(), 1e-6);
    }
}

TEST(GlobeFrame, SphereDistanceIsHaversine)
{
    EXPECT_NEAR(EKMath::SphereDistance(116.3, 39.9, 121.47, 31.23, kR), 1072175.0, 1.0);
    EXPECT_DOUBLE_EQ(EKMath::SphereDistance(10, 20, 10, 20, kR), 0.0);
    // Antipodes: half the circumference.
    EXPECT_NEAR(EKMath::SphereDistance(0, 0, 180, 0, kR), kPi * kR, 1e-6);
}

TEST(GlobeFrame, NaNAndAngleHelpers)
{
    EXPECT_TRUE(EKMath::IsRealNaN(std::nan("")));
    EXPECT_FALSE(EKMath::IsRealNaN(1.0));
    EXPECT_FALSE(EKMath::IsRealNaN(INFINITY));
    EXPECT_DOUBLE_EQ(EKMath::Degree2Radian(180.0), kPi);
}

// Holds the matrices shared by the projection tests. SetUp runs before each test, so every test
// starts with a freshly built view.
class Projection : public testing::Test
{
protected:
    // Left, bottom, width and height: the centre is 10 + 400 = 410 and 20 + 300 = 320.
    EKVec4d m_viewport{10, 20, 800, 600};
    // The aspect ratio matches the viewport's 800 by 600, which makes pixels square; the
    // pixel-size test relies on that.
    EKMatrix4d m_projection = PerspectiveMatrix(kPi / 3, 800.0 / 600.0, 1.0, 1000.0);
    EKMatrix4d m_view;
    EKMatrix4d m_world = EKMatrix4d::Translation(3, -2, 1);

    void SetUp() override
    {
        EKQua4d q;
        q.FromAngleAxis(0.3, EKVec3d(0.2, 1, 0.1));
        m_view = EKMath::MakeViewMatrix(EKVec3d(5, 4, 60), q);
    }

    // A GL-style perspective in the row-vector form.
    static EKMatrix4d PerspectiveMatrix(double fovY, double aspect, double n, double f)
    {
        const double t = 1.0 / std::tan(fovY / 2);
        // Points are rows multiplied from the left, so the −1 closing the third row makes w equal
        // to −z. A point at z = −n then gets depth −1 after the division, and one at z = −f gets
        // +1.
        return EKMatrix4d(t / aspect, 0, 0, 0, 0, t, 0, 0, 0, 0, -(f + n) / (f - n), -1, 0, 0, -2 * f * n / (f - n), 0);
    }
};

TEST_F(Projection, UnProjectUndoesProject)
{
    const EKVec3d points[] = {{0, 0, 0}, {4, 5, -3}, {-10, 2, 20}, {1.5, -6, 8}};
    for (unsigned char fromTop : {0, 1}) {
        for (const EKVec3d& p : points) {
            // The cast prints the flag as a number; an unsigned char would be streamed as a
            // control character.
            SCOPED_TRACE(testing::Message() << p.x << "," << p.y << "," << p.z << " top " << int(fromTop));
            const EKVec3d w = p.Project(m_viewport, m_projection, m_view, m_world, fromTop);
            // Window depth runs from 0 at the near plane to 1 at the far plane, and the points
            // chosen lie between the two.
            EXPECT_GT(w.z, 0.0);
            EXPECT_LT(w.z, 1.0);
            ExpectNear(w.UnProject(m_viewport, m_projection, m_view, m_world, fromTop), p, 1e-6);
        }
    }
}

TEST_F(Projection, ViewAxisLandsInTheViewportCentre)
{
    // A camera at (0, 0, 10) looking down −Z sees the origin in the middle of its viewport.
    const EKMatrix4d view = EKMath::MakeViewMatrix(EKVec3d(0, 0, 10), EKQua4d());
    ExpectNear(EKVec3d(0, 0, 0).MultiplyMatrix(view), EKVec3d(0, 0, -10), 1e-12);
    const EKVec3d w = EKVec3d::ZERO.Project(m_viewport, m_projection, view, EKMatrix4d::IDENTITY, 0);
    EXPECT_NEAR(w.x, 410.0, 1e-9);
    EXPECT_NEAR(w.y, 320.0, 1e-9);
    // A point above the axis is higher on screen, and lower when counted from the top.
    const EKVec3d up = EKVec3d(0, 1, 0).Project(m_viewport, m_projection, view, EKMatrix4d::IDENTITY, 0);
    const EKVec3d upTop = EKVec3d(0, 1, 0).Project(m_viewport, m_projection, view, EKMatrix4d::IDENTITY, 1);
    EXPECT_GT(up.y, 320.0);
    // Counting from the top measures down from the viewport's upper edge at 20 + 600 = 620: a
    // point at 371.96 from below becomes 248.04.
    EXPECT_NEAR(upTop.y, 20.0 + 600.0 - up.y, 1e-9);
}

TEST_F(Projection, PixelSizeVectorGivesTheWorldSizeOfAPixel)
{
    const EKMatrix4d view = EKMath::MakeViewMatrix(EKVec3d(0, 0, 0), EKQua4d());
    const EKVec4d psv = EKMath::ComputePixelSizeVector(m_viewport, m_projection, view);
    // At depth 100 a vertical half-angle of 30° spans 100·tan 30° over 300 pixels.
    const EKVec3d p(0, 0, -100);
    // The vector is a linear form: its dot product with the point, taking w as 1, gives the size
    // of a pixel there, here about 0.19245.
    const double size = p.x * psv.x + p.y * psv.y + p.z * psv.z + psv.w;
    EXPECT_NEAR(size, 100 * std::tan(kPi / 6) / 300.0, 1e-9);
    // A pixel step on screen at that depth covers that world size.
    const EKVec3d s = p.Project(m_viewport, m_projection, view, EKMatrix4d::IDENTITY, 0);
    // The step is horizontal while the expected size came from the vertical angle; they agree
    // because pixels are square. Keeping s.z holds the depth fixed.
    const EKVec3d s1 = EKVec3d(s.x + 1, s.y, s.z).UnProject(m_viewport, m_projection, view, EKMatrix4d::IDENTITY, 0);
    EXPECT_NEAR((s1 - p).Length(), size, 1e-9);
}
