// Tracking a polyline, polygon or rectangle for the viewer: what the track callbacks report,
// what stays drawn, and what drops an unfinished track.
#include <gtest/gtest.h>

#include <vector>

#include "ekcamerastate.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "ekinteractionhandler.h"
#include "headlesswindow.h"
#include "mousedriver.h"

using namespace EKC;

namespace {

// One report of a track callback. The points are copies and stay valid when the engine replaces
// its geometry with the next track. The geometry pointer is borrowed and only ever compared, never
// followed. The rectangle and its two corners are filled by the rectangle callback alone.
struct Tracked
{
    const char* kind;
    std::vector<EKPoint3d> points;
    int altitudeMode = -1;
    EKRect2d rect;
    EKPoint3d first, second;
    EKGeometry* geometry = nullptr;
};
std::vector<Tracked> g_tracks;

// Copies the first part only, so the geometry must have at least one part.
std::vector<EKPoint3d> PointsOf(const EKGeoPartsGeometry* geometry)
{
    return std::vector<EKPoint3d>(geometry->GetPoints(0), geometry->GetPoints(0) + geometry->GetSubPntCount(0));
}

// Installs callbacks that record each finished track in g_tracks. That list is global because the
// lambdas capture nothing, so SetUp empties it before each test.
class TrackingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_tracks.clear();
        m_window.LookAt(116.3, 39.9, 20000.0);
        EKRenderArgs* args = m_window.Scene()->GetRenderArgs();
        args->SetTrackPolylineEndFunc(
            [](int64_t, EKGeoPolyline3D* line) {
                g_tracks.push_back({"polyline", PointsOf(line), line->GetAltitudeMode()});
                g_tracks.back().geometry = line;
            },
            0);
        args->SetTrackPolygonEndFunc(
            [](int64_t, EKGeoPolygon3D* polygon) {
                g_tracks.push_back({"polygon", PointsOf(polygon), polygon->GetAltitudeMode()});
                g_tracks.back().geometry = polygon;
            },
            0);
        args->SetTrackRectEndFunc(
            [](int64_t, EKGeoPolygon3D* polygon, EKRect2d rect, EKPoint3d first, EKPoint3d second) {
                // Fills the struct by position, so this list must follow the order in which
                // Tracked declares its members.
                g_tracks.push_back({"rect", PointsOf(polygon), polygon->GetAltitudeMode(), rect, first, second, polygon});
            },
            0);
    }

    EKInteractionOverlay& Overlay() { return m_window.Scene()->GetInteraction()->GetOverlay(); }

    // Declared before the mouse driver, whose initialiser uses this window and its scene: members
    // are built in the order of declaration.
    HeadlessWindow m_window;
    MouseDriver m_mouse{*m_window.window, *m_window.Scene()};
    // Three pixels that form a real triangle. A and C differ in both x and y, so they also span a
    // proper rectangle.
    const EKPoint2i A{300, 250}, B{500, 260}, C{420, 400};
};

// A double click adds one vertex and ends the track. Two clicks and a double click thus make three
// vertices, and the ring repeats the first one to close: A, B, C, A.
TEST_F(TrackingTest, PolygonReportsTheClosedRingOfItsClicks)
{
    m_window.window->SetAction(EKEA_TRACK_POLYGON);
    m_mouse.Click(A);
    m_mouse.Click(B);
    m_mouse.DoubleClick(C);
    ASSERT_EQ(g_tracks.size(), 1u);
    const Tracked& track = g_tracks[0];
    EXPECT_STREQ(track.kind, "polygon");
    EXPECT_EQ(track.altitudeMode, 0);
    ASSERT_EQ(track.points.size(), 4u);
    const EKPoint2i expected[] = {A, B, C, A};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(MouseDriver::Metres(track.points[i], m_mouse.GroundAt(expected[i])), 1.0);
    }
    // Drawn and owned by the engine until the next polygon track or the clear.
    EXPECT_EQ(Overlay().Get(EKInteractionOverlay::TRACK_POLYGON), track.geometry);
    // Ending a track does not end the action, so the next click can begin another one.
    EXPECT_EQ(m_window.window->GetAction(), EKEA_TRACK_POLYGON);
}

// The same input, a click and a double click, gives two vertices in both cases. That is enough for
// a line but not for a polygon, which is dropped without a callback.
TEST_F(TrackingTest, TooFewVerticesReportNothing)
{
    struct Case
    {
        EKEAction action;
        const char* kind; // null: nothing is reported
        size_t points;
    };
    const Case cases[] = {
        {EKEA_TRACK_POLYGON, nullptr, 0},
        {EKEA_TRACK_POLYLINE, "polyline", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        g_tracks.clear();
        m_window.window->SetAction(c.action);
        m_mouse.Click(A);
        m_mouse.DoubleClick(B);
        if (!c.kind) {
            EXPECT_TRUE(g_tracks.empty());
            continue;
        }
        ASSERT_EQ(g_tracks.size(), 1u);
        EXPECT_STREQ(g_tracks[0].kind, c.kind);
        EXPECT_EQ(g_tracks[0].points.size(), c.points);
    }
    // The dropped polygon left nothing behind: a new track starts from its own first click.
    g_tracks.clear();
    m_window.window->SetAction(EKEA_TRACK_POLYGON);
    m_mouse.Click(C);
    m_mouse.Click(A);
    m_mouse.DoubleClick(B);
    ASSERT_EQ(g_tracks.size(), 1u);
    // Three vertices plus the closing one. Vertices left over from the dropped polygon would raise
    // the count.
    EXPECT_EQ(g_tracks[0].points.size(), 4u);
}

TEST_F(TrackingTest, RectangleByDragOrByTwoClicks)
{
    m_window.window->SetAction(EKEA_TRACK_RECT);
    EKCameraState before, after;
    m_window.Camera()->GetCameraState(before);
    m_mouse.Drag(A, C);
    m_window.Camera()->GetCameraState(after);
    // The drag belongs to the action: the globe stays.
    EXPECT_EQ(before, after);
    m_mouse.Click(C);
    // A move with no button down between the two clicks must not become a corner: the second
    // corner is still expected at A.
    m_window.window->OnMouseMove(0, B);
    m_mouse.Click(A);
    ASSERT_EQ(g_tracks.size(), 2u);
    for (const Tracked& track : g_tracks) {
        EXPECT_STREQ(track.kind, "rect");
        ASSERT_EQ(track.points.size(), 5u);
        // The second rectangle is clicked from C back to A, yet its edges come out in order as
        // well. Top is the larger value because latitude grows northwards.
        EXPECT_LT(track.rect.left, track.rect.right);
        EXPECT_GT(track.rect.top, track.rect.bottom);
        // The ring runs from the top left corner clockwise and returns to it, hence five points.
        const EKPoint3d ring[] = {{track.rect.left, track.rect.top, 0},
                                  {track.rect.right, track.rect.top, 0},
                                  {track.rect.right, track.rect.bottom, 0},
                                  {track.rect.left, track.rect.bottom, 0},
                                  {track.rect.left, track.rect.top, 0}};
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            EXPECT_DOUBLE_EQ(track.points[i].x, ring[i].x);
            EXPECT_DOUBLE_EQ(track.points[i].y, ring[i].y);
        }
    }
    // Unlike the rectangle, the two corners keep the order in which they were given: A then C for
    // the drag, C then A for the clicks.
    EXPECT_LT(MouseDriver::Metres(g_tracks[0].first, m_mouse.GroundAt(A)), 1.0);
    EXPECT_LT(MouseDriver::Metres(g_tracks[0].second, m_mouse.GroundAt(C)), 1.0);
    EXPECT_LT(MouseDriver::Metres(g_tracks[1].first, m_mouse.GroundAt(C)), 1.0);
    EXPECT_LT(MouseDriver::Metres(g_tracks[1].second, m_mouse.GroundAt(A)), 1.0);

    // Only the last rectangle stays drawn, until it is cleared.
    EXPECT_EQ(Overlay().Get(EKInteractionOverlay::TRACK_RECT), g_tracks[1].geometry);
    m_window.Scene()->ClearLastTrackRect();
    EXPECT_EQ(Overlay().Get(EKInteractionOverlay::TRACK_RECT), nullptr);
}

TEST_F(TrackingTest, EscapeAndActionChangeDropAnUnfinishedTrack)
{
    struct Case
    {
        const char* name;
        EKEAction action;
        bool escape; // else the action changes and back
        // False for rectangles, since a second click would complete them and leave nothing
        // unfinished to drop.
        bool secondClick;
    };
    const Case cases[] = {
        {"polyline, Esc", EKEA_TRACK_POLYLINE, true, true},
        {"polygon, new action", EKEA_TRACK_POLYGON, false, true},
        {"rectangle, Esc", EKEA_TRACK_RECT, true, false},
        {"rectangle, new action", EKEA_TRACK_RECT, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_tracks.clear();
        m_window.window->SetAction(c.action);
        m_mouse.Click(A);
        if (c.secondClick)
            m_mouse.Click(B);
        if (c.escape) {
            m_mouse.Key(27);
        } else {
            m_window.window->SetAction(EKEA_NONE);
            // Returning to the same action is the point: vertices that survived the change would
            // be continued by the next click.
            m_window.window->SetAction(c.action);
        }
        EXPECT_TRUE(g_tracks.empty());
        EXPECT_EQ(Overlay().Get(EKInteractionOverlay::WORK), nullptr);
        // Started anew, a double click has one vertex (or corner) before it: nothing to report.
        m_mouse.DoubleClick(C);
        EXPECT_TRUE(g_tracks.empty());
        // Drops whatever the double click may have started, so the next case begins with no open
        // track.
        m_mouse.Key(27);
    }
}

// In the polyline action a left drag pans the globe, whereas in the rectangle action it draws.
// Only the right button navigates in both.
TEST_F(TrackingTest, DragsOutsideTheActionNavigate)
{
    m_window.window->SetAction(EKEA_TRACK_POLYLINE);
    EKCameraState before, after;
    m_window.Camera()->GetCameraState(before);
    m_mouse.Drag(A, C);
    m_window.Camera()->GetCameraState(after);
    EXPECT_NE(before.m_dLongitude, after.m_dLongitude);
    // A drag is no vertex: one click and a double click make a two-point line.
    m_mouse.Click(A);
    m_mouse.DoubleClick(B);
    ASSERT_EQ(g_tracks.size(), 1u);
    EXPECT_EQ(g_tracks[0].points.size(), 2u);

    // The right button turns the view in any action.
    m_window.window->SetAction(EKEA_TRACK_RECT);
    m_window.Camera()->GetCameraState(before);
    m_window.window->OnRButtonDown(2, A);
    m_window.window->OnMouseMove(2, EKPoint2i(A.x + 40, A.y + 40));
    m_window.window->OnRButtonUp(0, EKPoint2i(A.x + 40, A.y + 40));
    m_window.Camera()->GetCameraState(after);
    // The whole state is compared, because turning the view need not change its longitude.
    EXPECT_FALSE(before == after);
}

} // namespace
