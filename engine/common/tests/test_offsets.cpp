// China map offsets: GCJ02 and BD09 forward and exact inverses.
#include <gtest/gtest.h>

#include <cmath>

#include "ekmath.h"

using namespace EKC;

namespace {

using Convert = void (*)(double, double, double&, double&);

double Metres(double lon1, double lat1, double lon2, double lat2)
{
    // The radius is in metres, so the distance is too.
    return EKMath::SphereDistance(lon1, lat1, lon2, lat2, 6378137.0);
}

} // namespace

TEST(CoordinateOffset, GCJ02MovesBeijingAndInvertsExactly)
{
    double gLon, gLat;
    EKMath::WGS84ToGCJ02(116.397, 39.908, gLon, gLat);
    const double moved = Metres(116.397, 39.908, gLon, gLat);
    // A lower bound as well as an upper one: without it, a conversion that did nothing would pass
    // the round trip below.
    EXPECT_GT(moved, 100.0);
    EXPECT_LT(moved, 700.0);
    double wLon, wLat;
    EKMath::GCJ02ToWGS84Exact(gLon, gLat, wLon, wLat);
    // 1e-9 degrees is about 0.1 mm on the ground.
    EXPECT_NEAR(wLon, 116.397, 1e-9);
    EXPECT_NEAR(wLat, 39.908, 1e-9);
}

TEST(CoordinateOffset, ExactInversesAcrossChina)
{
    // The last two points lie close to the limits of the shifted area; the last test expects no
    // shift at longitude 72 or latitude 56.
    const double points[][2] = {{116.397, 39.908}, {121.47, 31.23}, {87.6, 43.8}, {126.6, 45.75},
                                {110.3, 20.0},    {91.1, 29.65},   {73.0, 39.0}, {137.5, 55.5}};
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << p[0] << "," << p[1]);
        double lon, lat, back, backLat;
        EKMath::WGS84ToGCJ02(p[0], p[1], lon, lat);
        EKMath::GCJ02ToWGS84Exact(lon, lat, back, backLat);
        EXPECT_NEAR(back, p[0], 1e-9);
        EXPECT_NEAR(backLat, p[1], 1e-9);
        EKMath::WGS84ToBD09(p[0], p[1], lon, lat);
        EXPECT_GT(Metres(p[0], p[1], lon, lat), 100.0);
        EKMath::BD09ToWGS84Exact(lon, lat, back, backLat);
        EXPECT_NEAR(back, p[0], 1e-9);
        EXPECT_NEAR(backLat, p[1], 1e-9);
    }
}

TEST(CoordinateOffset, BD09IsGCJ02PlusItsOwnShift)
{
    double gLon, gLat, bLon, bLat, viaLon, viaLat, backLon, backLat;
    EKMath::WGS84ToGCJ02(121.47, 31.23, gLon, gLat);
    EKMath::GCJ02ToBD09(gLon, gLat, viaLon, viaLat);
    EKMath::WGS84ToBD09(121.47, 31.23, bLon, bLat);
    // The direct conversion must match the two steps through GCJ02 to within a few units in the
    // last place.
    EXPECT_DOUBLE_EQ(bLon, viaLon);
    EXPECT_DOUBLE_EQ(bLat, viaLat);
    // The closed-form BD09 inverse is close, not exact.
    EKMath::BD09ToGCJ02(bLon, bLat, backLon, backLat);
    // 1e-5 degrees is about one metre, ten thousand times looser than the bound for the exact
    // inverses.
    EXPECT_NEAR(backLon, gLon, 1e-5);
    EXPECT_NEAR(backLat, gLat, 1e-5);
}

TEST(CoordinateOffset, OutsideChinaNothingMoves)
{
    // The inverses are listed too: they must recognise outside points by themselves, or a round
    // trip there would drift.
    const Convert all[] = {&EKMath::WGS84ToGCJ02, &EKMath::GCJ02ToWGS84Exact, &EKMath::GCJ02ToBD09,
                           &EKMath::BD09ToGCJ02,  &EKMath::WGS84ToBD09,        &EKMath::BD09ToWGS84Exact};
    const double points[][2] = {{0, 0}, {-74, 40.7}, {72.0, 30.0}, {140.0, 35.0}, {100.0, 0.5}, {100.0, 56.0}};
    for (Convert f : all) {
        for (const auto& p : points) {
            double lon, lat;
            f(p[0], p[1], lon, lat);
            // Compared exactly, so the input has to be passed through without arithmetic. lon and
            // lat start uninitialised, so the function must also write them.
            EXPECT_EQ(lon, p[0]);
            EXPECT_EQ(lat, p[1]);
        }
    }
}
