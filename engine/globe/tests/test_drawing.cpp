// Drawing new line and polygon features with the mouse, and continuing a selected line.
#include <gtest/gtest.h>

#include <vector>

#include "ekedithistory.h"
#include "ekfeature.h"
#include "ekfeaturerenderer.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "ekglobefeatures.h"
#include "ekmemorylayer.h"
#include "ekrenderselection.h"
#include "ekstyle.h"
#include "headlesswindow.h"
#include "mousedriver.h"

using namespace EKC;

namespace {

// Both callbacks write into one list, so a test can check their order as well as their number. An
// "add" entry has a renderer and no geometry, an "edit" entry the reverse.
struct Event
{
    const char* name;
    EKRenderer* renderer;
    EKGeometry* geometry;
    int node;
    EKEAction action;
};
// Global because the callbacks capture nothing and can reach no fixture member. SetUp empties it,
// since it outlives each test.
std::vector<Event> g_events;

class DrawingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_events.clear();
        m_window.LookAt(116.3, 39.9, 20000.0);
        m_window.window->SetDrawAddFeatureFunc(
            [](int64_t, EKRenderer* renderer) { g_events.push_back({"add", renderer, nullptr, 0, EKEA_NONE}); }, 0);
        m_window.Scene()->GetRenderArgs()->SetObjectEditFunc(
            [](int64_t, EKGeometry* geometry, int node, EKEAction action) {
                g_events.push_back({"edit", nullptr, geometry, node, action});
            },
            0);
    }

    EKMemoryLayer* Layer() const { return m_window.Scene()->GetMemoryLayer(); }
    EKEditHistory* History() const { return m_window.Scene()->GetRenderArgs()->GetEditHistory(); }

    HeadlessWindow m_window;
    // Built from m_window, which therefore has to be declared first.
    MouseDriver m_mouse{*m_window.window, *m_window.Scene()};
    // The three pixels form a triangle, so they serve for a line as well as for a polygon.
    const EKPoint2i m_clicks[3] = {{300, 250}, {500, 260}, {420, 400}};
};

TEST_F(DrawingTest, LineGrowsByClicksAndEndsWithADoubleClick)
{
    m_window.window->SetAction(EKEA_DRAW_LINE);
    m_mouse.Click(m_clicks[0]);
    // The first click creates the feature and places its first point, which gives an "add"
    // followed by an "edit".
    ASSERT_EQ(g_events.size(), 2u);
    EXPECT_STREQ(g_events[0].name, "add");
    auto* renderer = dynamic_cast<EKFeatureRenderer*>(g_events[0].renderer);
    ASSERT_NE(renderer, nullptr);
    EKFeature* feature = renderer->GetFeature();
    // The feature is already in the memory layer after one click, long before the drawing ends.
    EXPECT_EQ(Layer()->FindRenderer(feature), renderer);
    auto* line = dynamic_cast<EKGeoPolyline3D*>(feature->GetGeometry());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetType(), 302);
    EXPECT_EQ(line->GetAltitudeMode(), 0);
    ASSERT_NE(line->GetStyle(), nullptr);
    EXPECT_EQ(line->GetStyle()->GetType(), EKStyle::STYLE_SIMPLE_LINE);
    EXPECT_STREQ(g_events[1].name, "edit");
    EXPECT_EQ(g_events[1].geometry, line);
    // Drawing reports -1 and not the index of the new point.
    EXPECT_EQ(g_events[1].node, -1);
    EXPECT_EQ(g_events[1].action, EKEA_DRAW_LINE);

    m_window.window->OnMouseMove(0, EKPoint2i(400, 300));
    EXPECT_EQ(g_events.size(), 2u);
    // The rubber band is not part of the line.
    EXPECT_EQ(line->GetPointCount(), 1);

    m_mouse.Click(m_clicks[1]);
    ASSERT_EQ(g_events.size(), 3u);
    EXPECT_EQ(g_events[2].node, -1);
    m_mouse.DoubleClick(m_clicks[2]);
    // The double click adds its point and its event once, although it consists of two presses.
    ASSERT_EQ(g_events.size(), 4u);

    ASSERT_EQ(line->GetPointCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Stored points are compared with the ground under the clicked pixel, to within a metre.
        EXPECT_LT(MouseDriver::Metres(line->GetPoints(0)[i], m_mouse.GroundAt(m_clicks[i])), 1.0);
    }
    // The whole drawing is one step for undo, not one per click.
    ASSERT_EQ(History()->GetCount(), 1);
    EXPECT_EQ(History()->GetElem(0)->type, EKEditHistory::EDIT_ADD);
    EXPECT_EQ(History()->GetElem(0)->target, feature);

    // The next click starts another feature.
    m_mouse.Click(m_clicks[0]);
    ASSERT_EQ(g_events.size(), 6u);
    // Entries 0 to 3 belong to the first line, so the "add" of the new one is entry 4 and its
    // "edit" entry 5.
    EXPECT_NE(static_cast<EKFeatureRenderer*>(g_events[4].renderer)->GetFeature(), feature);
}

TEST_F(DrawingTest, PolygonIsStoredClosedWithTheDefaultStyle)
{
    m_window.window->SetAction(EKEA_DRAW_POLYGON);
    for (const EKPoint2i& click : m_clicks)
        m_mouse.Click(click);
    // The third click has already placed its vertex. The double click at the same pixel just
    // finishes the ring and must not add that vertex again.
    m_window.window->OnLButtonDblClk(1, m_clicks[2]);
    m_window.window->OnLButtonUp(0, m_clicks[2]);
    ASSERT_FALSE(g_events.empty());
    EKFeature* feature = static_cast<EKFeatureRenderer*>(g_events[0].renderer)->GetFeature();
    auto* polygon = dynamic_cast<EKGeoPolygon3D*>(feature->GetGeometry());
    ASSERT_NE(polygon, nullptr);
    // Three clicks give four stored points, because the first is repeated at the end.
    ASSERT_EQ(polygon->GetSubPntCount(0), 4);
    // Exact equality is right here: the closing point has to be the same coordinates, not merely a
    // near one.
    EXPECT_EQ(polygon->GetPoints(0)[0], polygon->GetPoints(0)[3]);
    EXPECT_LT(MouseDriver::Metres(polygon->GetPoints(0)[2], m_mouse.GroundAt(m_clicks[2])), 1.0);
    ASSERT_NE(polygon->GetStyle(), nullptr);
    EXPECT_EQ(polygon->GetStyle()->GetType(), EKStyle::STYLE_SIMPLE_POLYGON);
    EXPECT_EQ(History()->GetCount(), 1);
}

TEST_F(DrawingTest, EscapeOrANewActionEndsTheDrawingAndKeepsTheFeature)
{
    for (bool escape : {true, false}) {
        SCOPED_TRACE(escape);
        // Emptied in each round, so that entry 0 is this round's first "add" and entry 2 its
        // second.
        g_events.clear();
        m_window.window->SetAction(EKEA_DRAW_LINE);
        m_mouse.Click(m_clicks[0]);
        ASSERT_EQ(g_events.size(), 2u);
        EKFeature* feature = static_cast<EKFeatureRenderer*>(g_events[0].renderer)->GetFeature();
        if (escape)
            m_mouse.Key(27);
        else
            m_window.window->SetAction(EKEA_NONE);
        EXPECT_NE(Layer()->FindRenderer(feature), nullptr);
        EXPECT_EQ(feature->GetGeometry()->GetType(), 302);
        // A line of a single point is kept as it is, neither removed nor filled up.
        EXPECT_EQ(static_cast<EKGeoPolyline3D*>(feature->GetGeometry())->GetPointCount(), 1);
        // Ending a drawing in either way sends no event of its own.
        EXPECT_EQ(g_events.size(), 2u);
        // Ended: a click in the action starts a new feature.
        m_window.window->SetAction(EKEA_DRAW_LINE);
        m_mouse.Click(m_clicks[1]);
        ASSERT_EQ(g_events.size(), 4u);
        EXPECT_STREQ(g_events[2].name, "add");
        // Ends the second line too, so the next round starts with no drawing in progress.
        m_mouse.Key(27);
    }
}

TEST_F(DrawingTest, ContinueDrawAppendsToTheSelectedLine)
{
    auto* line = new EKGeoPolyline3D;
    const EKPoint3d points[] = {{116.26, 39.92, 0}, {116.28, 39.93, 0}, {116.30, 39.92, 0}};
    line->Make(points, 3);
    auto* feature = new EKFeature;
    feature->SetGeometryDirectly(line);
    // Adding straight to the layer makes no history entry, so the single entry checked at the end
    // comes from the continued drawing.
    ASSERT_TRUE(Layer()->AddFeature(feature));

    EK3DWindow& window = *m_window.window;
    // Nothing selected: nothing to continue, clicks select as usual.
    window.SetAction(EKEA_SELECT);
    window.ContinueDraw();
    // Halfway along the first segment, between (116.26, 39.92) and (116.28, 39.93).
    m_mouse.Click(m_mouse.PixelOf(116.27, 39.925));
    auto* selected = dynamic_cast<EKFeatureRenderer*>(window.GetSelectedObject());
    ASSERT_NE(selected, nullptr);
    ASSERT_EQ(selected->GetFeature(), feature);
    // Selecting is not an edit and reports nothing.
    EXPECT_TRUE(g_events.empty());

    window.ContinueDraw();
    const EKPoint2i first = m_mouse.PixelOf(116.32, 39.90);
    const EKPoint2i second = m_mouse.PixelOf(116.34, 39.91);
    m_mouse.Click(first);
    // Called again in the middle of the drawing, here and before the double click. The counts
    // below show that this adds no point, no event and no extra history entry.
    window.ContinueDraw();
    m_mouse.Click(second);
    window.ContinueDraw();
    m_mouse.DoubleClick(second);

    // Three old points plus two clicked ones. The double click falls on the pixel of the last
    // click and adds none.
    ASSERT_EQ(line->GetPointCount(), 5);
    EXPECT_EQ(line->GetPoints(0)[2], points[2]);
    EXPECT_LT(MouseDriver::Metres(line->GetPoints(0)[3], m_mouse.GroundAt(first)), 1.0);
    EXPECT_LT(MouseDriver::Metres(line->GetPoints(0)[4], m_mouse.GroundAt(second)), 1.0);
    // Continuing leaves the current action alone, which is why the events carry EKEA_SELECT and
    // not EKEA_DRAW_LINE.
    EXPECT_EQ(window.GetAction(), EKEA_SELECT);
    EXPECT_EQ(window.GetSelectedObject(), selected);
    ASSERT_EQ(g_events.size(), 2u);
    for (const Event& e : g_events) {
        EXPECT_EQ(e.geometry, line);
        EXPECT_EQ(e.node, -1);
        EXPECT_EQ(e.action, EKEA_SELECT);
    }
    // Tests the one bit, as other bits of the flag may be set for a feature that was just added.
    EXPECT_EQ(feature->GetModifyFlag() & EKFeature::MODIFY_CHANGED, EKFeature::MODIFY_CHANGED);
    ASSERT_EQ(History()->GetCount(), 1);
    // The feature existed before, so undo has to treat this as a change and not as an addition.
    EXPECT_EQ(History()->GetElem(0)->type, EKEditHistory::EDIT_MODIFY);

    // Ended: a click on the ground selects again (here: nothing).
    m_mouse.Click(m_mouse.PixelOf(116.2, 39.8));
    EXPECT_EQ(window.GetSelectedObject(), nullptr);
    // The click went to selection and added no point.
    EXPECT_EQ(line->GetPointCount(), 5);
}

} // namespace
