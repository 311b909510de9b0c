/*
 * Sends each mouse and key event to the tool that serves the window's current action and reports
 * whether the event was used up. Undo, redo and Esc are handled before the action is looked at;
 * measuring goes to the scene's tools, the rest to the track, draw and edit tools owned here.
 * Those tools are handed this handler, which offers them ground picking, projection and snapping,
 * and the overlay they share is drawn from here.
 */
#include "ekinteractionhandler.h"

#include <cmath>
#include <cstdlib>

#include "ek3dwindow.h"
#include "ekcamerastate.h"
#include "ekdrawcontext.h"
#include "ekdrawtool.h"
#include "ekedithistory.h"
#include "ekeditrenderer.h"
#include "ekedittool.h"
#include "ekfeature.h"
#include "ekfeaturerenderer.h"
#include "ekgeopartsgeometry.h"
#include "ekglobe3dscene.h"
#include "ekglobefeatures.h"
#include "ekmath.h"
#include "ekmeasuretool.h"
#include "ekrenderargs.h"
#include "ekspherecamera.h"
#include "ektracktool.h"

namespace EKC {

namespace {

const uint32_t kKeyEscape = 27;
const uint32_t kKeyY = 0x59;
const uint32_t kKeyZ = 0x5A;
const uint32_t kModifierCtrl = 2;
// Vertices of other features this close (pixels) catch a dragged or added vertex.
const double kSnapPixels = 8.0;

// Both the routing in HandleInput and the cancelling in EndInteraction go by this list, so an
// action added here gets both; its cursor needs a case in CursorKind.
const EKEAction kMeasureActions[] = {EKEA_MEASURE_DISTANCE, EKEA_MEASURE_AREA, EKEA_MEASURE_HEIGHT,
                                     EKEA_VIEWSHED,         EKEA_VIEW_ENVELOPE, EKEA_LINE_OF_SIGHT};

bool IsMeasureAction(EKEAction action)
{
    for (EKEAction measure : kMeasureActions)
        if (measure == action)
            return true;
    return false;
}

} // namespace

// The tools receive this handler while it is still being built. The scene pointer and the overlay
// are declared before them, so both are ready by then, and the overlay outlives the tools on
// destruction.
EKInteractionHandler::EKInteractionHandler(EKGlobe3DScene* scene)
    : m_pScene(scene)
    , m_pTrack(new EKTrackTool(*this))
    , m_pDraw(new EKDrawTool(*this))
    , m_pEdit(new EKEditTool(*this))
{
}

// Defined here because the header only declares the tool classes, and deleting them needs their
// full types.
EKInteractionHandler::~EKInteractionHandler() = default;

// Without a window the action is EKEA_NONE, which HandleInput leaves to navigation.
EKEAction EKInteractionHandler::GetAction() const
{
    EK3DWindow* window = m_pScene->GetWindow();
    return window ? window->GetAction() : EKEA_NONE;
}

bool EKInteractionHandler::HandleInput(const EKActionInput& input)
{
    if (input.kind == EKActionInput::KEY_DOWN)
        return HandleKey(input);
    switch (input.kind) {
    case EKActionInput::L_DOWN:
    case EKActionInput::L_UP:
    case EKActionInput::L_DBLCLK:
    case EKActionInput::MOVE: break;
    default: return false; // the other buttons and the wheel always navigate
    }
    const EKEAction action = GetAction();
    if (IsMeasureAction(action))
        return HandleMeasure(input);
    switch (action) {
    case EKEA_TRACK_POLYLINE:
    case EKEA_TRACK_POLYGON:
    case EKEA_TRACK_RECT: return m_pTrack->Handle(input);
    case EKEA_DRAW_LINE:
    case EKEA_DRAW_POLYGON: return m_pDraw->Handle(input);
    case EKEA_SELECT:
        // A drawing can go on after the action has become EKEA_SELECT, and until it ends the draw
        // tool gets the events instead of the edit tool.
        if (m_pDraw->IsContinuing())
            return m_pDraw->Handle(input);
        return m_pEdit->Handle(input);
    case EKEA_MOVE_FEATURE:
    case EKEA_SCALE_MODEL:
    case EKEA_RAISE_MODEL:
    case EKEA_ROTATE_MODEL:
    case EKEA_INSERT_NODE: return m_pEdit->Handle(input);
    default: return false;
    }
}

bool EKInteractionHandler::HandleKey(const EKActionInput& input)
{
    EKRenderArgs* args = m_pScene->GetRenderArgs();
    // The modifiers are tested as a bit mask, so a value of 3, Ctrl with another bit, also
    // matches.
    if ((input.key == kKeyZ || input.key == kKeyY) && (input.modifiers & kModifierCtrl)) {
        // The object being dragged must not change under the drag.
        m_pEdit->Cancel();
        EKEditHistory* history = args->GetEditHistory();
        if (input.key == kKeyZ ? history->Undo(*args) : history->Redo(*args))
            m_pScene->Refresh();
        // The key counts as used even when the history had nothing to undo or redo.
        return true;
    }
    if (input.key != kKeyEscape)
        return false;
    // Cancels the current action's measurement only, whereas EndInteraction cancels those of all
    // measure actions.
    if (EKMeasureTool* tool = m_pScene->GetMeasureTool(GetAction()))
        tool->Cancel();
    m_pTrack->Cancel();
    m_pDraw->End();
    m_pEdit->Cancel();
    m_pScene->Refresh();
    return true;
}

// Feeds the measuring tool ground points, and skips the event when the pixel is off the ground.
// Moves and releases return false so that navigation sees them too; a double click is used up
// whether or not it hit the ground.
bool EKInteractionHandler::HandleMeasure(const EKActionInput& input)
{
    EKMeasureTool* tool = m_pScene->GetMeasureTool(GetAction());
    if (!tool)
        return false;
    // Measurements report real heights whatever exaggeration the ground is drawn with.
    const double exaggeration = m_pScene->GetRenderArgs()->GetTerrainExaggerate();
    auto pickReal = [this, exaggeration](const EKPoint2i& point, EKPoint3d& geo) {
        if (!PickGround(point, geo))
            return false;
        // Ground drawn at 3000 m with an exaggeration of 2 is reported as 1500 m.
        geo.z /= exaggeration;
        return true;
    };
    EKPoint3d geo;
    switch (input.kind) {
    case EKActionInput::L_UP:
        // Only a release flagged as a click adds a point, so the end of a navigation drag does
        // not.
        if (input.click && pickReal(input.point, geo)) {
            tool->OnClick(input.point, geo);
            m_pScene->Refresh();
        }
        return false;
    case EKActionInput::L_DBLCLK:
        if (pickReal(input.point, geo)) {
            tool->OnDoubleClick(input.point, geo);
            m_pScene->Refresh();
        }
        return true;
    case EKActionInput::MOVE:
        if (pickReal(input.point, geo)) {
            tool->OnMove(input.point, geo);
            m_pScene->Refresh();
        }
        return false;
    default: return false;
    }
}

// Stops each tool whatever the current action is, and clears the handles, which Cancel and End are
// not relied on to do. The tracks kept in the overlay are not cleared here; ClearLastTrack does
// that.
void EKInteractionHandler::EndInteraction()
{
    for (EKEAction action : kMeasureActions)
        if (EKMeasureTool* tool = m_pScene->GetMeasureTool(action))
            tool->Cancel();
    m_pTrack->Cancel();
    m_pDraw->End();
    m_pEdit->Cancel();
    m_Overlay.GetHandles().Clear();
    m_pScene->Refresh();
}

int EKInteractionHandler::CursorKind(int navigationKind, const EKPoint2i& point)
{
    if (navigationKind != EKSphereCamera::CURSOR_IDLE)
        return navigationKind;
    switch (GetAction()) {
    case EKEA_MEASURE_DISTANCE: return 6;
    case EKEA_MEASURE_AREA: return 7;
    case EKEA_MEASURE_HEIGHT: return 8;
    case EKEA_VIEWSHED:
    case EKEA_VIEW_ENVELOPE:
    case EKEA_LINE_OF_SIGHT: return 6;
    case EKEA_DRAW_LINE:
    case EKEA_TRACK_POLYLINE:
    case EKEA_TRACK_RECT: return 9;
    case EKEA_DRAW_POLYGON:
    case EKEA_TRACK_POLYGON: return 10;
    case EKEA_MOVE_FEATURE: return 12;
    case EKEA_ROTATE_MODEL: return 13;
    case EKEA_RAISE_MODEL: return 14;
    case EKEA_SCALE_MODEL: return 15;
    case EKEA_INSERT_NODE: return 18;
    case EKEA_SELECT: {
        // A handle wins over the feature below it, and finding one saves the scene pick that
        // follows.
        if (m_pEdit->IsHoldingHandle() || m_pEdit->FindHandle(point) >= 0)
            return 17;
        EKHitTestItem item;
        if (m_pScene->GetFeatures()->HitTest(point, item, false, true, true, false, 0) && item.GetRenderer())
            return 5;
        return 11;
    }
    default: return navigationKind;
    }
}

bool EKInteractionHandler::AllowsClickSelection() const
{
    return !m_pDraw->IsContinuing() && !m_pEdit->UsedLastPress();
}

// Outside EKEA_SELECT this does nothing, matching HandleInput, which asks for a continued drawing
// only in that action.
void EKInteractionHandler::ContinueDraw()
{
    if (GetAction() == EKEA_SELECT)
        m_pDraw->Continue();
}

void EKInteractionHandler::ClearLastTrack(EKInteractionOverlay::Slot slot)
{
    m_Overlay.Clear(slot);
    m_pScene->Refresh();
}

void EKInteractionHandler::Draw(const EKDrawContext& context)
{
    // The handles must be brought up to date before the overlay draws them, or they would show
    // where the object was before.
    m_pEdit->UpdateHandles();
    m_Overlay.Draw(context);
}

// Both tools are told, whichever is active, as either may hold pointers into the layer.
// ForgetFeatures does the same for single features.
void EKInteractionHandler::ForgetLayer(EKLayer* layer)
{
    m_pDraw->ForgetLayer(layer);
    m_pEdit->ForgetLayer(layer);
}

void EKInteractionHandler::ForgetFeatures(const EKFeatureArray& features)
{
    m_pDraw->ForgetFeatures(features);
    m_pEdit->ForgetFeatures(features);
}

bool EKInteractionHandler::PickGround(const EKPoint2i& point, EKPoint3d& geo) const
{
    EKVec3d hit;
    if (!m_pScene->GetRenderArgs()->IntersectRayWithTerrain(point, hit, false))
        return false;
    const EKVec3d spherical = EKMath::CartesianToSphericalD(hit);
    // The third spherical component is the distance from the globe's centre, so a hit 120 m above
    // the sphere gives z = 120. This height includes the terrain exaggeration, which HandleMeasure
    // divides out.
    geo = EKPoint3d(spherical.x, spherical.y, spherical.z - EKSphereCamera::EARTH_RADIUS);
    return true;
}

bool EKInteractionHandler::ToPixel(const EKPoint3d& geo, int altitudeMode, EKPoint2d& pixel) const
{
    EKRenderArgs* args = m_pScene->GetRenderArgs();
    EKSphereCamera* camera = m_pScene->GetSphereCamera();
    if (!camera)
        return false;
    // The context serves for projection only, so it needs no graphics device.
    const EKDrawContext context(nullptr, camera, args->GetGGrid(), args->GetTerrainExaggerate());
    const EKVec3d world = context.ToWorld(geo.x, geo.y, geo.z, altitudeMode);
    // A point on the far side of the globe could still project to a pixel, so the horizon is
    // tested first.
    return !context.IsBehindHorizon(world) && context.ToScreen(world, pixel);
}

double EKInteractionHandler::GroundHeight(double lon, double lat) const
{
    EKRenderArgs* args = m_pScene->GetRenderArgs();
    const EKDrawContext context(nullptr, m_pScene->GetSphereCamera(), args->GetGGrid(), args->GetTerrainExaggerate());
    return context.GetGroundHeight(lon, lat);
}

// Walks the vertices of the shown features, projects each one and keeps the closest to the pixel.
// The result is the vertex's own coordinates, height included, not a point at the mouse.
EKPoint3d EKInteractionHandler::Snap(const EKPoint2i& pixel, const EKPoint3d& geo, const EKFeature* exclude)
{
    if (!m_pScene->GetRenderArgs()->m_bObjectSnap || !EKEditRenderer::_useSnapping)
        return geo;
    EKPoint3d best = geo;
    double bestDistance = kSnapPixels;
    auto consider = [&](const EKPoint3d& vertex, int altitudeMode) {
        EKPoint2d at;
        if (!ToPixel(vertex, altitudeMode, at))
            return;
        const double distance = std::hypot(at.x - pixel.x, at.y - pixel.y);
        // The limit shrinks with each match: after a vertex at 5 px, one at 7 px is refused and
        // one at 3 px taken. Exactly 8 px still catches, and of two equally near vertices the
        // later one wins.
        if (distance <= bestDistance) {
            bestDistance = distance;
            best = vertex;
        }
    };
    for (const EKFeaturePass::Shown& shown : m_pScene->GetFeatures()->CollectShown()) {
        const EKGeometry* geometry = shown.renderer->GetGeometry();
        // Leaves out the feature being edited, which would otherwise catch on its own vertices.
        if (!geometry || shown.renderer->GetFeature() == exclude)
            continue;
        const int mode = geometry->GetAltitudeMode();
        if (const auto* parts = dynamic_cast<const EKGeoPartsGeometry*>(geometry)) {
            for (int part = 0; part < parts->GetSubCount(); ++part) {
                const EKPoint3d* points = parts->GetPoints(part);
                // A part without points answers null and is passed over.
                for (int i = 0; points && i < parts->GetSubPntCount(part); ++i)
                    consider(points[i], mode);
            }
        } else {
            const int type = geometry->GetType();
            // Of the geometries without parts, these three types offer their position as the one
            // vertex.
            if (type == EKGeometry::GEO_POINT || type == EKGeometry::GEO_MARKER || type == EKGeometry::GEO_MODEL)
                consider(geometry->GetPosition(), mode);
        }
    }
    return best;
}

// Each axis is tested alone, so a move of (3, 3) is still a click and one of (4, 0) is not.
bool EKInteractionHandler::IsWithinClick(const EKPoint2i& a, const EKPoint2i& b)
{
    return std::abs(a.x - b.x) <= 3 && std::abs(a.y - b.y) <= 3;
}

// Without a camera this answers the distance a newly constructed state holds.
double EKInteractionHandler::CameraDistance() const
{
    EKCameraState state;
    if (EKSphereCamera* camera = m_pScene->GetSphereCamera())
        camera->GetCameraState(state);
    return state.m_dDistance;
}

} // namespace EKC
