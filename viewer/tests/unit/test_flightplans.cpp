// How the engine facade turns features, rectangles and layers into camera flights.
#include "engine/kvrengine.h"

#include "ekcamerastate.h"
#include "ekgeopolyline3d.h"
#include "ekmath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace EKC;
using namespace KVR;

namespace {

// A geometry of any type code at a fixed position.
class PlacedGeometry : public EKGeometry
{
public:
    // The type and position are fixed at construction, so one class can stand for markers, models,
    // overlays and multi-geometries, and a plan can depend only on these two values or on a camera
    // state set later.
    PlacedGeometry(int type, const EKPoint3d& position) : m_nType(type), m_position(position) {}
    int GetType() const override { return m_nType; }
    EKGeometry* Clone() const override { return new PlacedGeometry(*this); }
    EKPoint3d GetPosition() const override { return m_position; }

private:
    int m_nType;
    EKPoint3d m_position;
};

// The kind is checked first with ASSERT, which returns from this helper alone, so a wrong kind
// skips the number checks while the caller's loop goes on to its next case. Target, mode and
// distance count only for Fly; for the other kinds the arguments passed are ignored.
void ExpectPlan(const KVRFlightPlan& plan, KVRFlightPlan::Kind kind, const EKPoint3d& target = EKPoint3d(),
                int mode = 0, double distance = 0.0)
{
    ASSERT_EQ(plan.kind, kind);
    if (kind != KVRFlightPlan::Fly)
        return;
    EXPECT_NEAR(plan.target.x, target.x, 1e-9);
    EXPECT_NEAR(plan.target.y, target.y, 1e-9);
    EXPECT_NEAR(plan.target.z, target.z, 1e-6);
    EXPECT_EQ(plan.altitudeMode, mode);
    EXPECT_NEAR(plan.distance, distance, 1e-6);
}

TEST(FlightPlans, FeaturesFlyToTheirPositionOrBoundsOrNotAtAll)
{
    struct Case
    {
        const char* name;
        int type;
        EKPoint3d position;
        KVRFlightPlan::Kind kind;
        double distance;
    };
    // The limits are inclusive: (180, -90) flies, while 90.1 and -180.5 are refused. A marker at
    // exactly (0, 0, 0) gives Nothing rather than BadCoordinates.
    const Case cases[] = {
        {"marker", EKGeometry::GEO_MARKER, EKPoint3d(116.3, 39.9, 50), KVRFlightPlan::Fly, 500.0},
        {"model", EKGeometry::GEO_MODEL, EKPoint3d(-70.5, -33.4, 700), KVRFlightPlan::Fly, 500.0},
        {"marker at the origin", EKGeometry::GEO_MARKER, EKPoint3d(0, 0, 0), KVRFlightPlan::Nothing, 0.0},
        {"longitude 200", EKGeometry::GEO_MARKER, EKPoint3d(200, 10, 0), KVRFlightPlan::BadCoordinates, 0.0},
        {"longitude -180.5", EKGeometry::GEO_MODEL, EKPoint3d(-180.5, 10, 0), KVRFlightPlan::BadCoordinates, 0.0},
        {"latitude -91", EKGeometry::GEO_MARKER, EKPoint3d(10, -91, 0), KVRFlightPlan::BadCoordinates, 0.0},
        {"latitude 90.1", EKGeometry::GEO_MARKER, EKPoint3d(10, 90.1, 0), KVRFlightPlan::BadCoordinates, 0.0},
        {"edges are allowed", EKGeometry::GEO_MARKER, EKPoint3d(180, -90, 0), KVRFlightPlan::Fly, 500.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlacedGeometry geometry(c.type, c.position);
        // The position doubles as the expected target, altitude included, so the model's 700 has
        // to come through unchanged and does not alter the distance of 500.
        ExpectPlan(KVREngine::PlanFeatureFlight(&geometry), c.kind, c.position, 1, c.distance);
    }
    EXPECT_EQ(KVREngine::PlanFeatureFlight(nullptr).kind, KVRFlightPlan::Nothing);
}

TEST(FlightPlans, AMultiGeometryAtTheOriginStillFlies)
{
    // Both geometries sit at the origin and differ only in type, so the different outcomes can
    // come only from the type code.
    PlacedGeometry multi(EKGeometry::GEO_MULTI, EKPoint3d(0, 0, 0));
    PlacedGeometry other(EKGeometry::GEO_GROUND_OVERLAY, EKPoint3d(0, 0, 0));
    EXPECT_EQ(KVREngine::PlanFeatureFlight(&multi).kind, KVRFlightPlan::Fly);
    EXPECT_EQ(KVREngine::PlanFeatureFlight(&other).kind, KVRFlightPlan::Nothing);
}

TEST(FlightPlans, APolylineFliesToItsBoundsCentreAtOnePointThreeDiagonals)
{
    EKGeoPolyline3D line;
    // The centre is (110 + 112) / 2 = 111 and (30 + 34) / 2 = 32. The altitudes 100 and 300 are
    // not averaged: the expected target altitude is 0.
    const EKPoint3d points[] = {EKPoint3d(110, 30, 100), EKPoint3d(112, 34, 300)};
    line.Make(points, 2);
    const double diagonal = EKMath::SphereDistance(110, 30, 112, 34, 6378137.0);
    ExpectPlan(KVREngine::PlanFeatureFlight(&line), KVRFlightPlan::Fly, EKPoint3d(111, 32, 0), 1, 1.3 * diagonal);
}

TEST(FlightPlans, AStoredCameraStateWinsEvenAtTheOrigin)
{
    PlacedGeometry geometry(EKGeometry::GEO_MARKER, EKPoint3d(0, 0, 0));
    EKCameraState state;
    geometry.SetCameraStateCopy(&state);
    EXPECT_EQ(KVREngine::PlanFeatureFlight(&geometry).kind, KVRFlightPlan::StoredCameraState);
    // Longitude 500 alone would give BadCoordinates, and the origin above would give Nothing, so
    // the stored state has to take precedence over both checks.
    PlacedGeometry far(EKGeometry::GEO_MARKER, EKPoint3d(500, 0, 0));
    far.SetCameraStateCopy(&state);
    EXPECT_EQ(KVREngine::PlanFeatureFlight(&far).kind, KVRFlightPlan::StoredCameraState);
}

TEST(FlightPlans, Rectangles)
{
    struct Case
    {
        const char* name;
        EKRect2d rect;
        KVRFlightPlan::Kind kind;
        EKPoint3d target;
        double distance;
    };
    // Distances are twice the corner-to-corner diagonal. The rectangle arguments run left, top,
    // right, bottom, so (10, 22, 12, 20) has corners (10, 20) and (12, 22) and its centre at (11,
    // 21).
    const double small = 2 * EKMath::SphereDistance(10, 20, 12, 22, 6378137.0);
    // This rectangle and the tall one are expected to aim at the fixed point (106.21, 37.19)
    // instead of their centres (50, 20) and (5, 0), yet the distance still comes from their own
    // diagonals.
    const double wide = 2 * EKMath::SphereDistance(-100, 15, 200, 25, 6378137.0);
    const double tall = 2 * EKMath::SphereDistance(0, -60, 10, 60, 6378137.0);
    // A point has a diagonal of 0, and twice that would leave no distance at all, so 1000 is
    // expected in its place.
    const Case cases[] = {
        {"whole globe", EKRect2d(-180, 90, 180, -90), KVRFlightPlan::Nothing, {}, 0},
        {"small at the origin", EKRect2d(-1, 1, 1, -1), KVRFlightPlan::Nothing, {}, 0},
        {"ordinary", EKRect2d(10, 22, 12, 20), KVRFlightPlan::Fly, EKPoint3d(11, 21, 0), small},
        {"300 x 10 centred (50, 20)", EKRect2d(-100, 25, 200, 15), KVRFlightPlan::Fly, EKPoint3d(106.21, 37.19, 0),
         wide},
        {"10 x 120", EKRect2d(0, 60, 10, -60), KVRFlightPlan::Fly, EKPoint3d(106.21, 37.19, 0), tall},
        {"point at (10, 10)", EKRect2d(10, 10, 10, 10), KVRFlightPlan::Fly, EKPoint3d(10, 10, 0), 1000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectPlan(KVREngine::PlanRectFlight(c.rect), c.kind, c.target, 1, c.distance);
    }
}

TEST(FlightPlans, PagedModelLayersFlyAboveTheirModelOrTheirExtent)
{
    const EKRect2d bounds(116.0, 40.2, 116.4, 40.0);
    // This is half the equatorial arc of the 0.4 degree width: one degree is about 111319 m, so
    // 0.4 degrees is about 44528 m and the half about 22264 m.
    const double extent = 0.4 * M_PI * 6378137.0 / 360.0;
    struct Case
    {
        double modelHeight;
        double distance;
    };
    // A height of zero or below falls back to the extent, and 100 is added either way: 350 gives
    // 450. The target altitude stays the extent in all three cases.
    const Case cases[] = {{0.0, extent + 100.0}, {-5.0, extent + 100.0}, {350.0, 450.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modelHeight);
        ExpectPlan(KVREngine::PlanPageLODFlight(bounds, c.modelHeight), KVRFlightPlan::Fly,
                   EKPoint3d(116.2, 40.1, extent), 2, c.distance);
    }
}

TEST(FlightPlans, TheDefaultPointIsBeijingFromFarAway)
{
    // The plan takes no input, so these numbers are constants of the engine, and a change there
    // has to be repeated here. The altitude mode is 2, as for paged layers, where features and
    // rectangles use 1.
    ExpectPlan(KVREngine::PlanDefaultPointFlight(), KVRFlightPlan::Fly, EKPoint3d(116.3, 39.9, 0), 2, 20598959.0);
}

} // namespace
