// A polygon's drawn form while one of its vertices is dragged: the fill follows the moved vertex
// at once, and the build after the last move triangulates again.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ekcamerastate.h"
#include "ekdrawcontext.h"
#include "ekgeopolygon3d.h"
#include "ekpolygondrawable.h"
#include "ekspherecamera.h"

using namespace EKC;

namespace {

const double kLon = 116.3, kLat = 39.9;

// A closed star of n vertices, tips (even vertices) 0.01° from (kLon, kLat), at absolute height 0.
std::vector<EKPoint3d> Star(int n)
{
    std::vector<EKPoint3d> ring;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * M_PI * i / n, r = (i % 2) ? 0.007 : 0.01;
        ring.emplace_back(kLon + r * std::cos(a), kLat + r * std::sin(a), 0.0);
    }
    ring.push_back(ring.front());
    return ring;
}

EKGeoPolygon3D MakePolygon(const std::vector<EKPoint3d>& ring)
{
    EKGeoPolygon3D polygon;
    polygon.Make(ring.data(), (int)ring.size());
    polygon.SetAltitudeMode(EKGeometry::ALTITUDE_ABSOLUTE);
    return polygon;
}

// Which points of a grid over the star (and a margin) a vertical ray finds on the fill.
std::vector<bool> Covered(const EKPolygonDrawable& drawable, const EKDrawContext& context)
{
    std::vector<bool> hits;
    for (int y = -30; y <= 30; ++y)
        for (int x = -30; x <= 30; ++x) {
            // Off the grid of the star's vertices, so no ray grazes an edge.
            const double lon = kLon + 0.000471 * x + 0.0000013, lat = kLat + 0.000463 * y + 0.0000017;
            const EKVec3d top = context.ToWorld(lon, lat, 1000.0, EKGeometry::ALTITUDE_ABSOLUTE);
            double t = 0.0;
            hits.push_back(drawable.PickRay(top, -top.NormalisedCopy(), t));
        }
    return hits;
}

TEST(PolygonDrawable, AMovedVertexMovesTheFillAndTheNextBuildTriangulatesAgain)
{
    EKSphereCamera camera;
    EKCameraState state;
    state.m_dLongitude = kLon;
    state.m_dLatitude = kLat;
    state.m_dDistance = 5000.0;
    state.m_nAltitudeMode = 2;
    camera.JumpTo(state, false);
    const EKDrawContext context(nullptr, &camera, nullptr, 1.0);

    struct Case
    {
        const char* name;
        // Vertex 4 (a tip) moves by these degrees.
        double dx, dy;
        bool inPlace;
    };
    const Case cases[] = {
        {"a step outwards", 0.002, 0.001, true},
        {"a step inwards", -0.0008, -0.0006, true},
        // Its triangles turn over: only a new triangulation covers the polygon.
        {"across the middle", -0.018, -0.012, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<EKPoint3d> ring = Star(40);
        EKGeoPolygon3D polygon = MakePolygon(ring);
        EKPolygonDrawable drawable;
        drawable.Build(polygon, context);
        EXPECT_FALSE(drawable.IsProvisional());

        ring[4].x += c.dx;
        ring[4].y += c.dy;
        polygon.SetPoint(0, 4, ring[4]);
        drawable.Build(polygon, context);
        EXPECT_EQ(drawable.IsProvisional(), c.inPlace);
        EKPolygonDrawable fresh;
        const EKGeoPolygon3D moved = MakePolygon(ring);
        fresh.Build(moved, context);
        const std::vector<bool> expected = Covered(fresh, context);
        EXPECT_EQ(Covered(drawable, context), expected);

        // Held still, it is built in full.
        drawable.Build(polygon, context);
        EXPECT_FALSE(drawable.IsProvisional());
        EXPECT_EQ(Covered(drawable, context), expected);
    }

    // Moving the first vertex moves the ring's closing point too.
    std::vector<EKPoint3d> ring = Star(40);
    EKGeoPolygon3D polygon = MakePolygon(ring);
    EKPolygonDrawable drawable;
    drawable.Build(polygon, context);
    ring.front().x += 0.002;
    ring.back() = ring.front();
    polygon.SetPoint(0, 0, ring.front());
    drawable.Build(polygon, context);
    EXPECT_TRUE(drawable.IsProvisional());
    EKPolygonDrawable fresh;
    const EKGeoPolygon3D moved = MakePolygon(ring);
    fresh.Build(moved, context);
    EXPECT_EQ(Covered(drawable, context), Covered(fresh, context));
}

} // namespace
