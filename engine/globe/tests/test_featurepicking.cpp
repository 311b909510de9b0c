// Picking features, HUD controls and the ground, and what clicks and hovering do with them, on
// the fake device.
#include <gtest/gtest.h>

#include <vector>

#include "ekdrawcontext.h"
#include "ekfeature.h"
#include "ekfeaturerenderer.h"
#include "ekgeomodel.h"
#include "ekgeopoint3d.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "ekglobefeatures.h"
#include "ekhudbutton.h"
#include "ekiconpointstyle3d.h"
#include "ekmath.h"
#include "ekmemorylayer.h"
#include "ekrenderargs.h"
#include "ekrenderselection.h"
#include "ekscenehud.h"
#include "eksimplemesh.h"
#include "boxmesh.h"
#include "headlesswindow.h"

using namespace EKC;

namespace {

struct Clicked
{
    EKFeature* feature;
    EKPoint2i point;
};
std::vector<Clicked> g_clicks;
std::vector<int> g_cursors;
// The names are literals to be compared by content, as with EXPECT_STREQ, and not by pointer.
std::vector<std::pair<const char*, EKHudControl*>> g_hud;

class FeaturePickingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_clicks.clear();
        g_cursors.clear();
        g_hud.clear();
        m_window.LookAt(116.3, 39.9, 20000.0);
        // Has to come before the first AddFeature call, which adds to this layer.
        m_layer = m_window.Scene()->GetMemoryLayer();

        auto* marker = new EKGeoMarker;
        marker->SetPosition(116.3, 39.9, 0.0);
        marker->SetText("北京");
        auto* style = new EKMarkerStyle3D;
        // Unreadable: drawn (and picked) as an 8-px dot.
        style->SetIconPath("missing-icon.png");
        marker->SetStyleDirectly(style);
        m_marker = AddFeature(marker);

        auto* line = new EKGeoPolyline3D;
        // Both ends share latitude 39.95, so any longitude between them is on the line.
        const EKPoint3d linePoints[] = {{116.25, 39.95, 0}, {116.35, 39.95, 0}};
        line->Make(linePoints, 2);
        m_line = AddFeature(line);

        auto* polygon = new EKGeoPolygon3D;
        const EKPoint3d ring[] = {{116.22, 39.84}, {116.26, 39.84}, {116.26, 39.87}, {116.22, 39.87}};
        polygon->Make(ring, 4);
        m_polygon = AddFeature(polygon);

        auto* model = new EKGeoModel;
        model->SetPosition(116.36, 39.86, 0.0);
        model->SetAltitudeMode(2);
        model->AddMesh(MakeBoxMesh(200, 200, 200, EKColor3(1.0f, 1.0f, 1.0f, 1.0f)));
        m_model = AddFeature(model);
    }

    // Returns the feature after handing it to the layer, so that tests can compare it with what a
    // pick finds.
    EKFeature* AddFeature(EKGeometry* geometry)
    {
        auto* feature = new EKFeature;
        feature->SetGeometryDirectly(geometry);
        EXPECT_TRUE(m_layer->AddFeature(feature));
        return feature;
    }

    EKPoint2i PixelOf(double lon, double lat) const
    {
        // Projects through the current camera, so pixels taken before a LookAt no longer fit after
        // it.
        EKDrawContext context(nullptr, m_window.Camera(), nullptr, 1.0);
        EKPoint2d pixel;
        EXPECT_TRUE(context.ToScreen(context.ToWorld(lon, lat, 0.0, 0), pixel));
        // Rounds to the nearest pixel; plain truncation could be off by almost a whole one.
        return EKPoint2i((int)std::lround(pixel.x), (int)std::lround(pixel.y));
    }

    EKFeature* FeatureOf(const EKHitTestItem& item) const
    {
        // Null for the ground, which has no renderer, and for a HUD control, whose renderer is not
        // a feature's.
        auto* renderer = dynamic_cast<EKFeatureRenderer*>(item.GetRenderer());
        return renderer ? renderer->GetFeature() : nullptr;
    }

    void Click(const EKPoint2i& point)
    {
        // The first argument is the button state: 1 while the left button is held, 0 once it is
        // released.
        m_window.window->OnLButtonDown(1, point);
        m_window.window->OnLButtonUp(0, point);
    }

    HeadlessWindow m_window;
    EKMemoryLayer* m_layer = nullptr;
    EKFeature* m_marker = nullptr;
    EKFeature* m_line = nullptr;
    EKFeature* m_polygon = nullptr;
    EKFeature* m_model = nullptr;
};

TEST_F(FeaturePickingTest, EachKindIsFoundAtItsPixel)
{
    EKGlobe3DScene* scene = m_window.Scene();
    struct Case
    {
        const char* name;
        double lon, lat;
        EKFeature* expected;
        int geometryType;
    };
    // Each point is well inside its shape: the line's is away from both ends, the polygon's is the
    // centre of the ring.
    const Case cases[] = {
        {"marker", 116.3, 39.9, m_marker, EKGeometry::GEO_MARKER},
        {"line", 116.32, 39.95, m_line, EKGeometry::GEO_POLYLINE},
        {"polygon", 116.24, 39.855, m_polygon, EKGeometry::GEO_POLYGON},
        {"model", 116.36, 39.86, m_model, EKGeometry::GEO_MODEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EKHitTestItem item;
        // Going by the checks in this file, the first flag lets HUD controls be hit, the third
        // models and the fourth the ground.
        ASSERT_TRUE(scene->HitTest(PixelOf(c.lon, c.lat), item, true, true, true, true, 0));
        EXPECT_EQ(FeatureOf(item), c.expected);
        // Stops the test before the next line would use a null feature.
        ASSERT_NE(FeatureOf(item), nullptr);
        EXPECT_EQ(FeatureOf(item)->GetGeometry()->GetType(), c.geometryType);
        // The hit comes in Cartesian world coordinates. 0.002 degrees of latitude are about 220 m,
        // which leaves room for the 200 m box, hit on its surface and not at its base point.
        const EKVec3d geo = EKMath::CartesianToSphericalD(item.GetWorldPos());
        EXPECT_NEAR(geo.x, c.lon, 0.002);
        EXPECT_NEAR(geo.y, c.lat, 0.002);
    }
    // The marker's point itself, within a metre.
    EKHitTestItem item;
    ASSERT_TRUE(scene->HitTest(PixelOf(116.3, 39.9), item, true, true, true, true, 0));
    // 6378137 is the radius of the globe's surface, so this is the marker's place at height 0.
    EXPECT_LT((item.GetWorldPos() - EKMath::SphericalToCartesianD(116.3, 39.9, 6378137.0)).Length(), 1.0);

    // Models switch off on their own.
    ASSERT_TRUE(scene->HitTest(PixelOf(116.36, 39.86), item, false, true, false, true, 0));
    // Still a hit, but on the ground under the model: a hit without a renderer means the ground.
    EXPECT_EQ(item.GetRenderer(), nullptr);
}

TEST_F(FeaturePickingTest, GroundSkyAndUnselectableLayers)
{
    EKGlobe3DScene* scene = m_window.Scene();
    EKHitTestItem item;
    ASSERT_TRUE(scene->HitTest(PixelOf(116.2, 39.93), item, true, true, true, true, 0));
    EXPECT_EQ(item.GetRenderer(), nullptr);
    // The length of the world position is its distance from the globe's centre, here one radius.
    EXPECT_NEAR(item.GetWorldPos().Length(), 6378137.0, 0.01);
    // Without terrain nothing is under an empty pixel.
    EXPECT_FALSE(scene->HitTest(PixelOf(116.2, 39.93), item, true, true, true, false, 0));

    m_layer->SetSelectable(false);
    ASSERT_TRUE(scene->HitTest(PixelOf(116.3, 39.9), item, true, true, true, true, 0));
    // The pick goes through the marker to the ground instead of failing.
    EXPECT_EQ(item.GetRenderer(), nullptr);
    m_layer->SetSelectable(true);

    // Hidden features are not drawn, so not hit.
    m_marker->SetVisible(false);
    ASSERT_TRUE(scene->HitTest(PixelOf(116.3, 39.9), item, true, true, true, true, 0));
    EXPECT_NE(FeatureOf(item), m_marker);
    m_marker->SetVisible(true);

    // From 20,000 km the globe no longer fills the window, and the corner pixel shows sky.
    m_window.LookAt(116.3, 39.9, 20000000.0);
    EXPECT_FALSE(scene->HitTest(EKPoint2i(2, 2), item, true, true, true, true, 0));
    // The item still held the earlier hits, so a miss has to clear it.
    EXPECT_FALSE(item.IsHit());
}

TEST_F(FeaturePickingTest, HudControlsSeeMovesAndPressesFirst)
{
    EKGlobe3DScene* scene = m_window.Scene();
    auto* button = new EKHudButton;
    button->SetName("navigate");
    button->SetWidth(32);
    button->SetHeight(32);
    // With this alignment the x offset runs from the middle of the window to the button's left
    // edge, and the y offset from the window's bottom to the button's bottom edge.
    button->SetAlign(7);
    button->SetOffset(EKPoint2d(-139, 42));
    scene->GetHudControlList()->Add(button, true);
    EKRenderArgs* args = scene->GetRenderArgs();
    args->SetHudControlMouseIntoFunc([](int64_t, EKHudControl* c) { g_hud.emplace_back("into", c); }, 0);
    args->SetHudControlMouseOutFunc([](int64_t, EKHudControl* c) { g_hud.emplace_back("out", c); }, 0);
    args->SetHudControlMouseDownFunc([](int64_t, EKHudControl* c) { g_hud.emplace_back("down", c); }, 0);

    // 800 × 600: left 400 − 139 = 261, top 600 − 42 − 32 = 526.
    const EKPoint2i inside(261 + 16, 526 + 16);
    m_window.window->OnMouseMove(0, inside);
    ASSERT_EQ(g_hud.size(), 1u);
    EXPECT_STREQ(g_hud[0].first, "into");
    EXPECT_EQ(g_hud[0].second, button);
    m_window.window->OnMouseMove(0, EKPoint2i(inside.x + 2, inside.y));
    // Moving about inside the button does not repeat "into".
    EXPECT_EQ(g_hud.size(), 1u);

    EKCameraState before, after;
    m_window.Camera()->GetCameraState(before);
    m_window.window->OnLButtonDown(1, inside);
    ASSERT_EQ(g_hud.size(), 2u);
    EXPECT_STREQ(g_hud[1].first, "down");
    // On open ground this drag would pan the globe. The press began on the button, so the camera
    // has to stay exactly as it was.
    m_window.window->OnMouseMove(1, EKPoint2i(inside.x + 100, inside.y - 100));
    m_window.window->OnLButtonUp(0, EKPoint2i(inside.x + 100, inside.y - 100));
    m_window.Camera()->GetCameraState(after);
    EXPECT_EQ(before, after);
    // Three in all: the release away from the button adds no event beyond "out".
    ASSERT_EQ(g_hud.size(), 3u);
    EXPECT_STREQ(g_hud[2].first, "out");
    EXPECT_EQ(g_hud[2].second, button);

    EKHitTestItem item;
    ASSERT_TRUE(scene->HitTest(inside, item, true, true, true, true, 0));
    EXPECT_EQ(item.GetRenderer(), button);
    ASSERT_TRUE(scene->HitTest(inside, item, false, true, true, true, 0));
    // With the first flag off the pick goes past the button to the ground behind it.
    EXPECT_EQ(item.GetRenderer(), nullptr);
}

TEST_F(FeaturePickingTest, CompassClickResetsTheHeading)
{
    EKCameraState state;
    m_window.Camera()->GetCameraState(state);
    // Turned away from north first, or the reset could not be seen.
    state.m_dHeading = 40.0;
    m_window.Camera()->JumpTo(state, false);
    // 64 px, 10 px from the top right corner.
    m_window.window->OnLButtonDown(1, EKPoint2i(800 - 10 - 32, 10 + 32));
    m_window.window->OnLButtonUp(0, EKPoint2i(800 - 10 - 32, 10 + 32));
    m_window.Camera()->GetCameraState(state);
    // Read right after the release with no frame drawn, so the reset has to take effect at once.
    EXPECT_NEAR(state.m_dHeading, 0.0, 1e-9);
}

TEST_F(FeaturePickingTest, ClicksReportAndSelectByAction)
{
    EK3DWindow& window = *m_window.window;
    EKGlobe3DScene* scene = m_window.Scene();
    EKRenderSelection* selection = scene->GetRenderArgs()->GetRenderSelection();
    // The callback ignores the user value 7 and the world position.
    window.SetFeatureMouseClickFunc(
        [](int64_t, EKFeature* feature, EKPoint2i point, EKVec3d) { g_clicks.push_back({feature, point}); }, 7);
    const EKPoint2i marker = PixelOf(116.3, 39.9);
    const EKPoint2i ground = PixelOf(116.2, 39.93);

    Click(marker);
    ASSERT_EQ(g_clicks.size(), 1u);
    EXPECT_EQ(g_clicks[0].feature, m_marker);
    // Without the select action a click is reported but selects nothing.
    EXPECT_EQ(selection->GetCount(), 0);

    window.SetAction(EKEA_SELECT);
    Click(marker);
    ASSERT_EQ(g_clicks.size(), 2u);
    // The window's selected object, the selection list and the feature's highlight have to agree,
    // here and again once the selection is cleared.
    auto* selected = dynamic_cast<EKFeatureRenderer*>(window.GetSelectedObject());
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->GetFeature(), m_marker);
    EXPECT_TRUE(selection->Contains(m_marker));
    EXPECT_TRUE(m_marker->IsHighlight());

    Click(ground);
    // Clicks on the ground do not reach the feature callback, yet they clear the selection.
    EXPECT_EQ(g_clicks.size(), 2u);
    EXPECT_EQ(window.GetSelectedObject(), nullptr);
    EXPECT_EQ(selection->GetCount(), 0);
    EXPECT_FALSE(m_marker->IsHighlight());

    scene->GetRenderArgs()->SetEditSelectLocked(true);
    Click(marker);
    // The lock stops selecting but not reporting.
    EXPECT_EQ(g_clicks.size(), 3u);
    EXPECT_EQ(window.GetSelectedObject(), nullptr);
    scene->GetRenderArgs()->SetEditSelectLocked(false);

    // Drawing and tracking actions keep clicks to themselves.
    for (EKEAction action : {EKEA_DRAW_LINE, EKEA_DRAW_POLYGON, EKEA_TRACK_POLYLINE, EKEA_TRACK_POLYGON, EKEA_TRACK_RECT}) {
        SCOPED_TRACE(action);
        window.SetAction(action);
        Click(marker);
        // The count stays at the three clicks reported before the loop.
        EXPECT_EQ(g_clicks.size(), 3u);
    }
    // A press and release further apart than 3 px is a drag, not a click.
    window.SetAction(EKEA_NONE);
    window.OnLButtonDown(1, marker);
    // 4 px is just over the limit, so nothing is reported even though the press was on the marker.
    window.OnLButtonUp(0, EKPoint2i(marker.x + 4, marker.y));
    EXPECT_EQ(g_clicks.size(), 3u);
}

TEST_F(FeaturePickingTest, HoverInSelectActionShowsCursorFive)
{
    EK3DWindow& window = *m_window.window;
    window.SetLoadCursorFunc([](int64_t, int kind) { g_cursors.push_back(kind); }, 0);
    window.SetAction(EKEA_SELECT);
    // Starts over the ground, so that reaching the marker is a change of kind.
    window.OnMouseMove(0, PixelOf(116.2, 39.93));
    window.OnMouseMove(0, PixelOf(116.3, 39.9));
    ASSERT_FALSE(g_cursors.empty());
    EXPECT_EQ(g_cursors.back(), 5);
    window.OnMouseMove(0, PixelOf(116.2, 39.93));
    // The select action's own kind over the ground.
    EXPECT_EQ(g_cursors.back(), 11);

    // Hover highlighting marks the feature under the mouse for drawing.
    window.SetFeatureMouseOverEnable(true);
    window.SetFeatureMouseOverHighlight(true);
    window.OnMouseMove(0, PixelOf(116.32, 39.95));
    EKDrawContext context(nullptr, m_window.Camera(), nullptr, 1.0);
    // Highlighting is asked per draw context: the renderer counts as highlighted in a context
    // whose hover feature is its own, with no selection needed.
    context.SetHoverFeature(m_line);
    EXPECT_TRUE(m_line->GetRenderer() &&
                static_cast<EKFeatureRenderer*>(m_line->GetRenderer())->IsHighlighted(context));
}

} // namespace
