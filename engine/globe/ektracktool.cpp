/*
 * Turns mouse input into polyline, polygon or rectangle tracks. Handle sends rectangle input to
 * HandleRect; for other actions clicks gather vertices in m_Points and a double click calls
 * Finish. Unfinished shapes live in the overlay's WORK and RUBBER slots, finished ones in the
 * TRACK_ slots, from where they go to the render args' Fire calls. Both finishing methods call
 * Cancel first, so a callback meets an idle tool.
 */
#include "ektracktool.h"

#include <algorithm>
#include <cstdlib>

#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "ekglobe3dscene.h"
#include "ekinteractionhandler.h"
#include "ekpolygonstyle3d.h"
#include "ekrenderargs.h"
#include "eksimplelinestyle3d.h"

namespace EKC {

namespace {

const EKColor3 kTrackColor(1.0f, 1.0f, 0.0f, 1.0f);

// Tolerance is a square, tested per axis: (10, 10) is near (13, 7) but not (14, 10).
bool Near(const EKPoint2i& a, const EKPoint2i& b)
{
    return std::abs(a.x - b.x) <= 3 && std::abs(a.y - b.y) <= 3;
}

EKSimpleLineStyle3D* MakeLineStyle()
{
    auto* style = new EKSimpleLineStyle3D;
    style->SetLineColor(kTrackColor);
    style->SetLineWidth(1.0f);
    return style;
}

// The caller takes the new geometry and passes it to an overlay slot, which then owns it.
EKGeoPolyline3D* MakeLine(const std::vector<EKPoint3d>& points)
{
    auto* line = new EKGeoPolyline3D;
    line->Make(points.data(), (int)points.size());
    line->SetAltitudeMode(EKGeometry::ALTITUDE_CLAMP);
    line->SetStyleDirectly(MakeLineStyle());
    return line;
}

// A thin line around a translucent fill.
EKGeoPolygon3D* MakePolygon(const std::vector<EKPoint3d>& points)
{
    auto* polygon = new EKGeoPolygon3D;
    polygon->Make(points.data(), (int)points.size());
    polygon->SetAltitudeMode(EKGeometry::ALTITUDE_CLAMP);
    auto* style = new EKSimplePolygonStyle3D;
    style->SetFill(true);
    style->SetFillColor(EKColor3(kTrackColor.r, kTrackColor.g, kTrackColor.b, 0.3f));
    style->SetOutlineVisible(true);
    style->SetOutlineStyleDirectly(MakeLineStyle());
    polygon->SetStyleDirectly(style);
    return polygon;
}

} // namespace

EKTrackTool::EKTrackTool(EKInteractionHandler& handler)
    : m_Handler(handler)
{
}

// Resets the state of both kinds of track, but leaves finished shapes in the TRACK_ slots and does
// not refresh the scene.
void EKTrackTool::Cancel()
{
    m_Points.clear();
    m_bPressed = m_bDragging = m_bFirstCorner = false;
    m_Handler.GetOverlay().Clear(EKInteractionOverlay::WORK);
    m_Handler.GetOverlay().Clear(EKInteractionOverlay::RUBBER);
}

bool EKTrackTool::Handle(const EKActionInput& input)
{
    if (m_Handler.GetAction() == EKEA_TRACK_RECT)
        return HandleRect(input);
    EKPoint3d geo;
    switch (input.kind) {
    case EKActionInput::L_UP:
        // Only a release flagged as a click adds a vertex. Returning false lets navigation see the
        // event too, so the globe can still be moved between vertices.
        if (input.click && m_Handler.PickGround(input.point, geo))
            AddVertex(input.point, geo);
        return false;
    case EKActionInput::MOVE:
        // ShowWork reads the last vertex when it gets a mouse position, so there must be at least
        // one.
        if (!m_Points.empty() && m_Handler.PickGround(input.point, geo))
            ShowWork(&geo);
        return false;
    case EKActionInput::L_DBLCLK:
        if (!m_Points.empty())
            Finish();
        // Used up even when no track was started, so navigation never acts on a double click while
        // this action is set.
        return true;
    default: return false;
    }
}

void EKTrackTool::AddVertex(const EKPoint2i& pixel, const EKPoint3d& geo)
{
    // A click on the previous vertex (the first half of a double click, say) adds nothing.
    if (!m_Points.empty() && Near(pixel, m_LastPixel))
        return;
    m_Points.push_back(geo);
    m_LastPixel = pixel;
    ShowWork(nullptr);
}

void EKTrackTool::ShowWork(const EKPoint3d* mouse)
{
    EKInteractionOverlay& overlay = m_Handler.GetOverlay();
    // A single vertex makes no line yet, so WORK stays empty until the second.
    if (m_Points.size() > 1)
        overlay.Set(EKInteractionOverlay::WORK, MakeLine(m_Points));
    else
        overlay.Clear(EKInteractionOverlay::WORK);
    // With null the RUBBER slot is not touched: the last band remains until the next move replaces
    // it.
    if (mouse) {
        std::vector<EKPoint3d> band{m_Points.back(), *mouse};
        // The band also previews the closing edge: with vertices A and B and the mouse at M it
        // runs B, M, A. With one vertex it would only run back over itself.
        if (m_Handler.GetAction() == EKEA_TRACK_POLYGON && m_Points.size() > 1)
            band.push_back(m_Points.front());
        overlay.Set(EKInteractionOverlay::RUBBER, MakeLine(band));
    }
    m_Handler.GetScene()->Refresh();
}

void EKTrackTool::Finish()
{
    const bool polygon = m_Handler.GetAction() == EKEA_TRACK_POLYGON;
    std::vector<EKPoint3d> points;
    // Takes the vertices out before Cancel clears m_Points.
    points.swap(m_Points);
    // The state is clean before the callback, which may change the action or start anew.
    Cancel();
    if (points.size() < (polygon ? 3u : 2u))
        return;
    EKInteractionOverlay& overlay = m_Handler.GetOverlay();
    EKRenderArgs* args = m_Handler.GetScene()->GetRenderArgs();
    m_Handler.GetScene()->Refresh();
    if (polygon) {
        // The cast relies on Set returning the geometry it was handed.
        auto* shape = static_cast<EKGeoPolygon3D*>(overlay.Set(EKInteractionOverlay::TRACK_POLYGON, MakePolygon(points)));
        args->FireTrackPolygonEnd(shape);
    } else {
        auto* shape = static_cast<EKGeoPolyline3D*>(overlay.Set(EKInteractionOverlay::TRACK_POLYLINE, MakeLine(points)));
        args->FireTrackPolylineEnd(shape);
    }
}

// Two gestures share this state. A press moved beyond the Near tolerance and released gives
// opposite corners at press and release; a press released as a click sets m_bFirstCorner, and a
// later release gives the second corner.
bool EKTrackTool::HandleRect(const EKActionInput& input)
{
    EKPoint3d geo;
    switch (input.kind) {
    case EKActionInput::L_DOWN:
        // The second press of a two-click track must not overwrite m_Corner. m_bPressed stays
        // false, so its release takes the first-corner branch below.
        if (m_bFirstCorner)
            return true;
        if (!m_Handler.PickGround(input.point, geo))
            return false;
        m_bPressed = true;
        m_bDragging = false;
        m_PressPixel = input.point;
        m_Corner = geo;
        return true;
    case EKActionInput::MOVE:
        if (m_bPressed && (input.buttons & 1) && !Near(input.point, m_PressPixel))
            m_bDragging = true;
        if ((m_bDragging || m_bFirstCorner) && m_Handler.PickGround(input.point, geo))
            ShowRect(m_Corner, geo);
        // Between the two clicks no press is held, so moves still reach navigation while the
        // preview follows the mouse.
        return m_bPressed;
    case EKActionInput::L_UP:
        if (m_bPressed) {
            m_bPressed = false;
            if (input.click)
                m_bFirstCorner = true;
            else if (m_Handler.PickGround(input.point, geo))
                FinishRect(m_Corner, geo);
            else
                Cancel();
            return true;
        }
        if (m_bFirstCorner && m_Handler.PickGround(input.point, geo))
            FinishRect(m_Corner, geo);
        return m_bFirstCorner;
    case EKActionInput::L_DBLCLK: return true;
    default: return false;
    }
}

void EKTrackTool::ShowRect(const EKPoint3d& first, const EKPoint3d& second)
{
    // The preview ring is left open with zero heights, under the clamped altitude mode; FinishRect
    // closes it and fills in ground heights.
    const std::vector<EKPoint3d> ring{{first.x, first.y, 0.0},
                                      {second.x, first.y, 0.0},
                                      {second.x, second.y, 0.0},
                                      {first.x, second.y, 0.0}};
    m_Handler.GetOverlay().Set(EKInteractionOverlay::WORK, MakePolygon(ring));
    m_Handler.GetScene()->Refresh();
}

void EKTrackTool::FinishRect(const EKPoint3d& first, const EKPoint3d& second)
{
    // Cancel keeps m_Corner as it is, which matters because first may refer to it.
    Cancel();
    // The corners may come in any order: (116.4, 39.8) then (116.3, 39.9) gives west 116.3, east
    // 116.4, south 39.8, north 39.9.
    const double west = std::min(first.x, second.x), east = std::max(first.x, second.x);
    const double south = std::min(first.y, second.y), north = std::max(first.y, second.y);
    // A rectangle without width or height is dropped with no callback.
    if (west == east || south == north)
        return;
    auto corner = [this](double lon, double lat) { return EKPoint3d(lon, lat, m_Handler.GroundHeight(lon, lat)); };
    // Runs clockwise from the north-west corner and repeats it at the end, hence five points.
    const std::vector<EKPoint3d> ring{corner(west, north), corner(east, north), corner(east, south),
                                      corner(west, south), corner(west, north)};
    auto* shape =
        static_cast<EKGeoPolygon3D*>(m_Handler.GetOverlay().Set(EKInteractionOverlay::TRACK_RECT, MakePolygon(ring)));
    m_Handler.GetScene()->Refresh();
    // The callback gets the sorted extent and also the two corners in the order they were picked.
    m_Handler.GetScene()->GetRenderArgs()->FireTrackRectEnd(shape, EKRect2d(west, north, east, south), first, second);
}

} // namespace EKC
