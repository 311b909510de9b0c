// Editing the selected feature with the mouse: vertex handles, inserting, moving, scaling,
// raising and turning, snapping, undo and redo, and the cursor kinds of every action.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ekedithistory.h"
#include "ekeditrenderer.h"
#include "ekfeature.h"
#include "ekfeaturerenderer.h"
#include "ekgeomodel.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "ekmemorylayer.h"
#include "ekrenderselection.h"
#include "boxmesh.h"
#include "headlesswindow.h"
#include "mousedriver.h"

using namespace EKC;

namespace {

struct NodeEvent
{
    EKGeometry* geometry;
    int node;
    EKEAction action;
};
// Filled by callbacks that capture nothing and so cannot reach the fixture. SetUp clears both
// lists before each test.
std::vector<NodeEvent> g_nodes;
std::vector<int> g_cursors;

class EditingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_nodes.clear();
        g_cursors.clear();
        // The 20000 m set here return in the expected height of the raise case in
        // ModelsScaleRaiseAndTurnByDragging.
        m_window.LookAt(116.3, 39.9, 20000.0);
        Args()->SetObjectEditFunc(
            [](int64_t, EKGeometry* geometry, int node, EKEAction action) { g_nodes.push_back({geometry, node, action}); },
            0);

        auto* polygon = new EKGeoPolygon3D;
        // Runs from the south-west corner by south-east and north-east to north-west, so vertex 1
        // is the south-east and vertex 2 the north-east corner. The stored ring has five points,
        // the first one repeated.
        const EKPoint3d ring[] = {{116.26, 39.88, 0}, {116.30, 39.88, 0}, {116.30, 39.91, 0}, {116.26, 39.91, 0}};
        polygon->Make(ring, 4);
        m_polygon = Add(polygon);

        auto* line = new EKGeoPolyline3D;
        // (116.33, 39.925), where several tests press, is the middle of the first segment.
        const EKPoint3d points[] = {{116.32, 39.92, 0}, {116.34, 39.93, 0}, {116.35, 39.92, 0}};
        line->Make(points, 3);
        m_line = Add(line);

        auto* model = new EKGeoModel;
        model->SetPosition(116.36, 39.86, 0.0);
        model->SetAltitudeMode(2);
        model->AddMesh(MakeBoxMesh(300, 300, 100, EKColor3(1.0f, 1.0f, 1.0f, 1.0f)));
        m_model = Add(model);
    }

    // The switch is static and would carry over into later tests. TearDown runs even when an
    // ASSERT has cut the test short.
    void TearDown() override { EKEditRenderer::_useSnapping = false; }

    EKFeature* Add(EKGeometry* geometry)
    {
        auto* feature = new EKFeature;
        feature->SetGeometryDirectly(geometry);
        EXPECT_TRUE(m_window.Scene()->GetMemoryLayer()->AddFeature(feature));
        // The pointer stays in use after the feature has gone to the layer; the tests keep it to
        // compare with the selection and to reach the geometry.
        return feature;
    }

    EKRenderArgs* Args() const { return m_window.Scene()->GetRenderArgs(); }
    EKEditHistory* History() const { return Args()->GetEditHistory(); }
    EKGeoPartsGeometry* Parts(EKFeature* feature) const
    {
        // Callers use the result unchecked, and a failed cast gives null, so pass just the polygon
        // or the line.
        return dynamic_cast<EKGeoPartsGeometry*>(feature->GetGeometry());
    }
    EKFeature* SelectedFeature() const
    {
        // Null when nothing is selected, and also when the selected object is not a feature's
        // renderer.
        auto* renderer = dynamic_cast<EKFeatureRenderer*>(m_window.window->GetSelectedObject());
        return renderer ? renderer->GetFeature() : nullptr;
    }
    EKPoint2i PixelOfVertex(EKFeature* feature, int i) const
    {
        // Leaves the height out, which suits vertices lying on the ground at height 0.
        const EKPoint3d& p = Parts(feature)->GetPoints(0)[i];
        return m_mouse.PixelOf(p.x, p.y);
    }
    void SelectPolygon()
    {
        m_window.window->SetAction(EKEA_SELECT);
        // The centre of the ring, well away from every edge and vertex handle.
        m_mouse.Click(m_mouse.PixelOf(116.28, 39.895));
        ASSERT_EQ(SelectedFeature(), m_polygon);
    }

    HeadlessWindow m_window;
    // Needs m_window to be built already, so keep it below.
    MouseDriver m_mouse{*m_window.window, *m_window.Scene()};
    EKFeature* m_polygon = nullptr;
    EKFeature* m_line = nullptr;
    EKFeature* m_model = nullptr;
};

TEST_F(EditingTest, DraggingAHandleMovesItsVertexAndUndoRestoresIt)
{
    SelectPolygon();
    // A copy and not a reference, because the drag changes the stored vertex.
    const EKPoint3d old = Parts(m_polygon)->GetPoints(0)[2];
    const EKPoint2i from = PixelOfVertex(m_polygon, 2);
    const EKPoint2i to(from.x + 50, from.y);
    // Clears what adding the feature may have left in the flag, so the exact comparison below sees
    // the drag's change alone.
    m_polygon->InitModifyFlag();
    m_mouse.Drag(from, to);

    EXPECT_LT(MouseDriver::Metres(Parts(m_polygon)->GetPoints(0)[2], m_mouse.GroundAt(to)), 1.0);
    // A drag reports no node; that is left to the click further down.
    EXPECT_TRUE(g_nodes.empty());
    EXPECT_EQ(m_polygon->GetModifyFlag(), EKFeature::MODIFY_CHANGED);
    EXPECT_TRUE(m_window.Scene()->GetMemoryLayer()->IsModified());
    // All the moves of one drag make up a single history entry.
    ASSERT_EQ(History()->GetCount(), 1);
    EXPECT_EQ(History()->GetElem(0)->target, m_polygon);
    // The globe stayed where it was and the selection too.
    EXPECT_EQ(SelectedFeature(), m_polygon);
    const EKPoint3d moved = Parts(m_polygon)->GetPoints(0)[2];

    // A click on the handle reports the node.
    m_mouse.Click(to);
    ASSERT_EQ(g_nodes.size(), 1u);
    EXPECT_EQ(g_nodes[0].geometry, m_polygon->GetGeometry());
    EXPECT_EQ(g_nodes[0].node, 2);
    EXPECT_EQ(g_nodes[0].action, EKEA_SELECT);
    EXPECT_EQ(SelectedFeature(), m_polygon);

    m_mouse.Undo();
    EXPECT_EQ(Parts(m_polygon)->GetPoints(0)[2], old);
    // Four corners and the closing point: undo must not lose or add any.
    EXPECT_EQ(Parts(m_polygon)->GetSubPntCount(0), 5);
    m_mouse.Redo();
    EXPECT_EQ(Parts(m_polygon)->GetPoints(0)[2], moved);
}

TEST_F(EditingTest, ModelsScaleRaiseAndTurnByDragging)
{
    struct Case
    {
        EKEAction action;
        int dx, dy; // pixels right and down
    };
    // Each drag runs along one axis. 30 px right turn by 30 degrees, 20 px up scale by 1.01 to the
    // power of 20, about 1.22, and 10 px up raise by 10 * 0.002 * 20000 = 400 m. Raising comes
    // last, so the model still stands at height 0 whenever its ground pixel is pressed.
    const Case cases[] = {{EKEA_ROTATE_MODEL, 30, 0}, {EKEA_SCALE_MODEL, 0, -20}, {EKEA_RAISE_MODEL, 0, -10}};
    auto* model = static_cast<EKGeoModel*>(m_model->GetGeometry());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        m_window.window->SetAction(c.action);
        // Read anew in each round, since the model keeps what the earlier cases did to it.
        const double rotate = model->GetRotateZ(), scale = model->GetScaleX(), z = model->GetPosition().z;
        const EKPoint2i from = m_mouse.PixelOf(116.36, 39.86);
        m_mouse.Drag(from, EKPoint2i(from.x + c.dx, from.y + c.dy));
        // The press selected the model first.
        EXPECT_EQ(SelectedFeature(), m_model);
        switch (c.action) {
        case EKEA_ROTATE_MODEL: EXPECT_NEAR(model->GetRotateZ() - rotate, 30.0, 1e-9); break;
        case EKEA_SCALE_MODEL:
            EXPECT_NEAR(model->GetScaleX(), scale * std::pow(1.01, 20), 1e-9);
            // Scaling is uniform: the height grows by the same factor as the width.
            EXPECT_NEAR(model->GetScaleZ(), model->GetScaleX(), 1e-12);
            break;
        default: EXPECT_NEAR(model->GetPosition().z - z, 10 * 0.002 * 20000.0, 1e-6); break;
        }
    }
    EXPECT_EQ(History()->GetCount(), 3);
    // Undo walks back through all three.
    for (int i = 0; i < 3; ++i)
        m_mouse.Undo();
    // The geometry is fetched again and the earlier pointer left unused, so the check holds even
    // if undo puts another object in place.
    EXPECT_EQ(static_cast<EKGeoModel*>(m_model->GetGeometry())->GetRotateZ(), 0.0);
    EXPECT_EQ(static_cast<EKGeoModel*>(m_model->GetGeometry())->GetScaleX(), 1.0);
    EXPECT_EQ(m_model->GetGeometry()->GetPosition().z, 0.0);
}

TEST_F(EditingTest, MoveShiftsEveryVertexByTheGroundDifference)
{
    m_window.window->SetAction(EKEA_MOVE_FEATURE);
    // Copies the three vertices, as the drag overwrites the originals.
    const std::vector<EKPoint3d> before(Parts(m_line)->GetPoints(0), Parts(m_line)->GetPoints(0) + 3);
    const EKPoint2i from = m_mouse.PixelOf(116.33, 39.925);
    const EKPoint2i to(from.x + 40, from.y + 30);
    m_mouse.Drag(from, to);
    const EKPoint3d a = m_mouse.GroundAt(from), b = m_mouse.GroundAt(to);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The shift is a difference in degrees between the two ground points, the same for each
        // vertex, and not a distance in metres.
        EXPECT_NEAR(Parts(m_line)->GetPoints(0)[i].x, before[i].x + (b.x - a.x), 1e-9);
        EXPECT_NEAR(Parts(m_line)->GetPoints(0)[i].y, before[i].y + (b.y - a.y), 1e-9);
    }
    EXPECT_EQ(History()->GetCount(), 1);

    // With the selection locked a press on another feature neither selects nor moves it: the
    // globe pans instead.
    Args()->SetEditSelectLocked(true);
    const EKPoint3d corner = Parts(m_polygon)->GetPoints(0)[0];
    m_mouse.Drag(m_mouse.PixelOf(116.28, 39.895), m_mouse.PixelOf(116.29, 39.9));
    // The line was selected by the press that moved it and stays selected under the lock.
    EXPECT_EQ(SelectedFeature(), m_line);
    EXPECT_EQ(Parts(m_polygon)->GetPoints(0)[0], corner);
    // Panning the globe is not an edit and makes no history entry.
    EXPECT_EQ(History()->GetCount(), 1);
}

TEST_F(EditingTest, InsertNodeOnASegment)
{
    SelectPolygon();
    m_window.window->SetAction(EKEA_INSERT_NODE);
    // Clicks select in this action too.
    m_mouse.Click(m_mouse.PixelOf(116.33, 39.925));
    ASSERT_EQ(SelectedFeature(), m_line);
    m_mouse.Click(m_mouse.PixelOf(116.28, 39.895));
    ASSERT_EQ(SelectedFeature(), m_polygon);

    // Segment 1 runs from vertex 1 to vertex 2.
    const EKPoint2i middle = m_mouse.PixelOf(116.30, 39.895);
    m_mouse.Click(middle);
    // Five stored points become six. The new one takes index 2, and the old vertex 2 moves on to
    // index 3.
    ASSERT_EQ(Parts(m_polygon)->GetSubPntCount(0), 6);
    EXPECT_LT(MouseDriver::Metres(Parts(m_polygon)->GetPoints(0)[2], m_mouse.GroundAt(middle)), 1.0);
    ASSERT_EQ(g_nodes.size(), 1u);
    EXPECT_EQ(g_nodes[0].node, 2);
    EXPECT_EQ(g_nodes[0].action, EKEA_INSERT_NODE);
    EXPECT_EQ(History()->GetCount(), 1);
    EXPECT_EQ(SelectedFeature(), m_polygon);

    // An existing vertex takes no new one.
    m_mouse.Click(PixelOfVertex(m_polygon, 3));
    // Vertex 3 is the north-east corner, which was vertex 2 before the insertion.
    EXPECT_EQ(Parts(m_polygon)->GetSubPntCount(0), 6);
    EXPECT_EQ(g_nodes.size(), 1u);

    // The inserted vertex follows a drag at once.
    const EKPoint2i start = m_mouse.PixelOf(116.28, 39.88);
    const EKPoint2i end(start.x, start.y + 40);
    // The press falls on the middle of the south edge, between vertices 0 and 1, so the new vertex
    // gets index 1 and then follows the pointer 40 px down the screen.
    m_mouse.Drag(start, end);
    ASSERT_EQ(Parts(m_polygon)->GetSubPntCount(0), 7);
    EXPECT_LT(MouseDriver::Metres(Parts(m_polygon)->GetPoints(0)[1], m_mouse.GroundAt(end)), 1.0);
    EXPECT_EQ(g_nodes.back().node, 1);
    // Inserting and dragging in one go count as one entry, so a single undo takes back both.
    EXPECT_EQ(History()->GetCount(), 2);
}

TEST_F(EditingTest, DraggedVerticesSnapToOtherFeaturesWhenSnappingIsOn)
{
    SelectPolygon();
    const EKPoint3d target = Parts(m_line)->GetPoints(0)[0];
    const EKPoint2i targetPixel = m_mouse.PixelOf(target.x, target.y);
    struct Case
    {
        bool snap;
        bool useSnapping;
        bool snapped;
    };
    // Both switches have to be on before a vertex snaps; either one alone leaves it where it was
    // dropped.
    const Case cases[] = {{false, true, false}, {true, false, false}, {true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.snap << c.useSnapping);
        Args()->m_bObjectSnap = c.snap ? 1 : 0;
        EKEditRenderer::_useSnapping = c.useSnapping;
        // 4 px across and 3 px up put the drop 5 px from the target: near enough to snap, yet far
        // enough to tell snapped from dropped.
        const EKPoint2i drop(targetPixel.x + 4, targetPixel.y - 3);
        m_mouse.Drag(PixelOfVertex(m_polygon, 2), drop);
        // Points into the geometry, so it must not be used after the undo at the end of the round.
        const EKPoint3d& vertex = Parts(m_polygon)->GetPoints(0)[2];
        if (c.snapped)
            EXPECT_EQ(vertex, target);
        else
            EXPECT_LT(MouseDriver::Metres(vertex, m_mouse.GroundAt(drop)), 1.0);
        // Puts the vertex back, so each case starts its drag from the same corner.
        m_mouse.Undo();
    }
}

TEST_F(EditingTest, CursorKindsFollowTheAction)
{
    EK3DWindow& window = *m_window.window;
    window.SetLoadCursorFunc([](int64_t, int kind) { g_cursors.push_back(kind); }, 0);
    // West of the polygon and clear of the line and the model, so the action alone decides the
    // kind.
    const EKPoint2i ground = m_mouse.PixelOf(116.2, 39.95);
    window.OnMouseMove(0, ground);
    struct Case
    {
        EKEAction action;
        int kind;
    };
    // Several actions share a kind: for example 9 covers drawing a line and tracking a polyline or
    // a rectangle.
    const Case cases[] = {{EKEA_MEASURE_DISTANCE, 6}, {EKEA_MEASURE_AREA, 7}, {EKEA_MEASURE_HEIGHT, 8},
                          {EKEA_VIEWSHED, 6},         {EKEA_VIEW_ENVELOPE, 6}, {EKEA_LINE_OF_SIGHT, 6},
                          {EKEA_DRAW_LINE, 9},        {EKEA_TRACK_POLYLINE, 9}, {EKEA_TRACK_RECT, 9},
                          {EKEA_DRAW_POLYGON, 10},    {EKEA_TRACK_POLYGON, 10}, {EKEA_SELECT, 11},
                          {EKEA_MOVE_FEATURE, 12},    {EKEA_ROTATE_MODEL, 13},  {EKEA_RAISE_MODEL, 14},
                          {EKEA_SCALE_MODEL, 15},     {EKEA_INSERT_NODE, 18},   {EKEA_NONE, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        window.SetAction(c.action);
        // One pixel off and back gives each case real movement and leaves the pointer where it
        // was.
        window.OnMouseMove(0, EKPoint2i(ground.x + 1, ground.y));
        window.OnMouseMove(0, ground);
        // back() on an empty vector is undefined, so the test must stop here if no kind was ever
        // reported.
        ASSERT_FALSE(g_cursors.empty());
        EXPECT_EQ(g_cursors.back(), c.kind);
    }
    // Panning shows navigation's kind in any action.
    window.SetAction(EKEA_MEASURE_DISTANCE);
    window.OnLButtonDown(1, ground);
    window.OnMouseMove(1, EKPoint2i(ground.x + 30, ground.y));
    EXPECT_EQ(g_cursors.back(), (int)EKSphereCamera::CURSOR_PAN);
    window.OnLButtonUp(0, EKPoint2i(ground.x + 30, ground.y));
    // The release brings back the action's own kind without a further move.
    EXPECT_EQ(g_cursors.back(), 6);

    // In the select action: 5 over a feature, 17 over a node of the selected polygon.
    SelectPolygon();
    window.OnMouseMove(0, m_mouse.PixelOf(116.33, 39.925));
    // The line need not be selected for this: the polygon still is.
    EXPECT_EQ(g_cursors.back(), 5);
    window.OnMouseMove(0, PixelOfVertex(m_polygon, 1));
    EXPECT_EQ(g_cursors.back(), 17);
}

} // namespace
