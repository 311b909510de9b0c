/*
 * Draws the globe scene's features and screen furniture, and answers what lies under a mouse
 * point. BeginFrame stores a draw context that each Draw step needs and EndFrame drops it, so a
 * step called outside a frame does nothing. Picking builds a context of its own and walks the
 * scene through the same pass in collect-only mode, which replaces what the pass held from the
 * last frame. Feature hover and clicks go through HitTest, and its answer drives highlight,
 * selection and the window's callbacks.
 */
#include "ekglobefeatures.h"

#include <limits>

#include "ek3dwindow.h"
#include "ekcamerastate.h"
#include "ekfeature.h"
#include "ekfeaturedrawable.h"
#include "ekfeaturerenderer.h"
#include "ekglobe3dscene.h"
#include "ekpageloddraw.h"
#include "eklayer.h"
#include "ekmemorylayer.h"
#include "ekrenderargs.h"
#include "ekrenderselection.h"
#include "ekscenehud.h"
#include "ekspherecamera.h"
#include "ekviewport.h"
#include "ekworkspace.h"

namespace EKC {

namespace {

// Ray hits this far beyond the ground still count as on it (draped faces lie 0.5 m above).
constexpr double kGroundMargin = 10.0;

} // namespace

EKGlobeFeatures::EKGlobeFeatures(EKGlobe3DScene* scene)
    : m_pScene(scene)
{
}

EKGlobeFeatures::~EKGlobeFeatures() = default;

// Frames and picks both get their context here, so they place things with the same camera, ground
// grid and exaggeration.
EKDrawContext EKGlobeFeatures::MakeContext(EKGraphicsDevice* device) const
{
    EKRenderArgs* args = m_pScene->GetRenderArgs();
    EKDrawContext context(device, m_pScene->GetSphereCamera(), args->GetGGrid(), args->GetTerrainExaggerate());
    context.SetHoverFeature(m_pHoverFeature);
    return context;
}

void EKGlobeFeatures::BeginFrame(EKGraphicsDevice* device)
{
    m_pFrame = std::make_unique<EKDrawContext>(MakeContext(device));
    m_Pass.Begin();
    // Follows Begin here as it does in Collect, so each walk that fills the pass has its picture
    // window set first.
    UsePictureWindow();
}

void EKGlobeFeatures::UsePictureWindow()
{
    EK3DWindow* window = m_pScene->GetWindow();
    m_Pass.GetScreenItems().GetLabelPictures().SetRenderWindow(window ? window->GetRenderWindow() : nullptr);
}

void EKGlobeFeatures::EndFrame()
{
    m_pFrame.reset();
}

void EKGlobeFeatures::DrawFeatureLayers()
{
    if (m_pFrame)
        m_Pass.DrawLayers(*m_pFrame, m_pScene->GetLayers());
}

void EKGlobeFeatures::DrawMemoryLayer()
{
    if (m_pFrame)
        m_Pass.DrawLayer(*m_pFrame, m_pScene->GetMemoryLayer());
}

void EKGlobeFeatures::DrawSceneRenderers()
{
    if (m_pFrame)
        m_Pass.DrawRenderers(*m_pFrame, m_pScene->GetRendererList());
}

void EKGlobeFeatures::DrawScreenItems()
{
    if (m_pFrame)
        m_Pass.DrawScreenItems(*m_pFrame);
}

void EKGlobeFeatures::DrawHud()
{
    if (!m_pFrame)
        return;
    m_Hud.DrawControls(*m_pFrame, m_pScene->GetHudControlList(), m_pHoverControl);
    EKCameraState state;
    // Without a camera the state keeps its constructed heading and the panel is still drawn.
    if (EKSphereCamera* camera = m_pScene->GetSphereCamera())
        camera->GetCameraState(state);
    m_Hud.DrawControlPanel(*m_pFrame, m_pScene->GetControlPanel(), state.m_dHeading);
}

void EKGlobeFeatures::DrawStatusBar()
{
    if (!m_pFrame)
        return;
    const EKPoint3d mouse = m_pScene->GetRenderArgs()->GetGeoMousePointOnTerrain();
    // Zero in all three coordinates stands for no ground under the mouse; (0, 0, 12) still counts
    // as a point.
    const bool hasPoint = mouse.x != 0.0 || mouse.y != 0.0 || mouse.z != 0.0;
    m_Hud.DrawStatusBar(*m_pFrame, m_pScene->GetStatusBar(), mouse, hasPoint);
}

void EKGlobeFeatures::DrawScaleBar()
{
    if (m_pFrame)
        m_Hud.DrawScaleBar(*m_pFrame, m_pScene->GetScalerControl());
}

// Runs a frame's walk without drawing, leaving the shown list and the screen items in m_Pass for
// the caller to read. Resolve comes last so that it sees the screen items of all three sources.
void EKGlobeFeatures::Collect(EKDrawContext& context)
{
    context.SetCollectOnly(true);
    m_Pass.Begin();
    UsePictureWindow();
    m_Pass.DrawLayers(context, m_pScene->GetLayers());
    m_Pass.DrawLayer(context, m_pScene->GetMemoryLayer());
    m_Pass.DrawRenderers(context, m_pScene->GetRendererList());
    m_Pass.GetScreenItems().Resolve();
}

const std::vector<EKFeaturePass::Shown>& EKGlobeFeatures::CollectShown()
{
    EKDrawContext context = MakeContext(EKWorkSpace::Instance()->GetGraphicsDevice());
    // Begin also runs when Collect is skipped, so a missing camera or a zero-width view answers an
    // empty list, not the previous walk's. The returned reference points into m_Pass and its
    // content changes with the next frame or pick.
    m_Pass.Begin();
    if (context.GetCamera() && context.GetWidth() > 0)
        Collect(context);
    return m_Pass.GetShown();
}

// Tries the classes in a fixed order and returns at the first class with a hit, so a marker wins
// over a nearer model. A terrain hit returns true with a null renderer, which is why callers that
// want an object test both the result and GetRenderer.
bool EKGlobeFeatures::HitTest(const EKPoint2i& point, EKHitTestItem& item, bool hud, bool features, bool models,
                              bool terrain, int tolerance)
{
    item.Clear();
    if (tolerance <= 0)
        tolerance = 4;
    // Mouse events arrive outside a frame, when m_pFrame is null, so the pick makes its own
    // context.
    EKDrawContext context = MakeContext(EKWorkSpace::Instance()->GetGraphicsDevice());
    if (!context.GetCamera() || context.GetWidth() <= 0)
        return false;
    if (hud) {
        if (EKHudControl* control =
                EKHudDrawer::FindControl(m_pScene->GetHudControlList(), point, context.GetWidth(), context.GetHeight())) {
            item.Set(control, EKVec3d::ZERO);
            return true;
        }
    }
    EKVec3d origin, direction;
    if (!context.GetRay(point, origin, direction))
        return false;
    // The ground bounds what rays may hit behind it.
    EKVec3d ground;
    const bool onGround = m_pScene->GetRenderArgs()->IntersectRayWithTerrain(point, ground, false);
    // With the ground 1000 m along the ray, model and polygon hits count below 1010 m. A ray that
    // misses the ground has no limit.
    const double groundDistance =
        onGround ? (ground - origin).Length() + kGroundMargin : std::numeric_limits<double>::infinity();

    // One walk serves markers, lines, models and polygons. With both flags off, the shown list is
    // not read below, so the walk is skipped.
    if (features || models)
        Collect(context);
    if (features) {
        EKVec3d world;
        if (EKFeatureRenderer* renderer = m_Pass.GetScreenItems().Hit(point, tolerance, world)) {
            item.Set(renderer, world);
            return true;
        }
        EKFeatureRenderer* best = nullptr;
        // Lines start from infinity, not from groundDistance, so the ground does not cut them off
        // here.
        double bestDistance = std::numeric_limits<double>::infinity();
        const EKPoint2d pixel(point.x, point.y);
        for (const EKFeaturePass::Shown& shown : m_Pass.GetShown()) {
            EKFeatureDrawable* drawable = shown.renderer->GetDrawable();
            if (!shown.selectable || !drawable || !drawable->HasPickKind(EKFeatureDrawable::PICK_LINE))
                continue;
            EKVec3d hit;
            double distance = 0.0;
            // The comparison is strict, so at equal distances the feature walked first stays: of
            // 120, 80 and 80 the second is kept.
            if (drawable->PickScreen(context, pixel, tolerance, hit, distance) && distance < bestDistance) {
                best = shown.renderer;
                bestDistance = distance;
                world = hit;
            }
        }
        if (best) {
            item.Set(best, world);
            return true;
        }
    }
    // Models come before polygons, and a model hit returns before polygons are tried, even if a
    // polygon is nearer.
    for (const auto kind : {EKFeatureDrawable::PICK_MODEL, EKFeatureDrawable::PICK_POLYGON}) {
        if (!(kind == EKFeatureDrawable::PICK_MODEL ? models : features))
            continue;
        EKFeatureRenderer* best = nullptr;
        double bestDistance = groundDistance;
        for (const EKFeaturePass::Shown& shown : m_Pass.GetShown()) {
            EKFeatureDrawable* drawable = shown.renderer->GetDrawable();
            if (!shown.selectable || !drawable || !drawable->HasPickKind(kind))
                continue;
            double t = 0.0;
            // Comparing t with groundDistance takes direction to be of unit length, so that t is a
            // distance from the origin.
            if (drawable->PickRay(origin, direction, t) && t < bestDistance) {
                best = shown.renderer;
                bestDistance = t;
            }
        }
        if (kind == EKFeatureDrawable::PICK_MODEL) {
            EKRenderer* model = nullptr;
            EKVec3d world;
            double distance = 0.0;
            // The paged models compete with the best feature model, or with the ground limit if
            // there is none. With a feature model at 400, a paged hit at 350 wins, while one at
            // 450 falls through to the feature model.
            if (m_pScene->GetPageLODDraw()->HitTest(origin, direction, model, world, distance) &&
                distance < bestDistance) {
                item.Set(model, world);
                return true;
            }
        }
        if (best) {
            item.Set(best, origin + direction * bestDistance);
            return true;
        }
    }
    if (terrain && onGround) {
        item.Set(nullptr, ground);
        return true;
    }
    return false;
}

// Updates the hovered control first, then the hovered feature, and refreshes the scene only when
// one of them changes.
void EKGlobeFeatures::OnMouseMove(const EKPoint2i& point)
{
    EKSphereCamera* camera = m_pScene->GetSphereCamera();
    EKViewport* viewport = camera ? camera->GetViewport() : nullptr;
    EKHudControl* control = nullptr;
    if (viewport)
        control = EKHudDrawer::FindControl(m_pScene->GetHudControlList(), point, viewport->GetActualWidth(),
                                           viewport->GetActualHeight());
    if (control != m_pHoverControl) {
        EKRenderArgs* args = m_pScene->GetRenderArgs();
        EKHudControl* old = m_pHoverControl;
        // Stored before the callbacks fire, so a callback that asks GetHoverControl gets the new
        // control.
        m_pHoverControl = control;
        // The old control may have left the list since the last move, so it is looked up there
        // before it is passed on.
        if (old && EKHudDrawer::Contains(m_pScene->GetHudControlList(), old))
            args->FireHudControlMouseOut(old);
        if (control)
            args->FireHudControlMouseInto(control);
        m_pScene->Refresh();
    }
    EK3DWindow* window = m_pScene->GetWindow();
    if (window && window->GetFeatureMouseOverEnable() && window->GetFeatureMouseOverHighlight()) {
        EKHitTestItem item;
        EKFeature* hover = nullptr;
        // A control under the mouse hides the features behind it: hover stays null and the pick is
        // skipped. The pick can also answer a renderer that is no feature's, hence the
        // IsFeatureRenderer check before the cast.
        if (!control && HitTest(point, item, false, true, true, false, 0) && item.GetRenderer() &&
            item.GetRenderer()->IsFeatureRenderer())
            hover = static_cast<EKFeatureRenderer*>(item.GetRenderer())->GetFeature();
        if (hover != m_pHoverFeature) {
            m_pHoverFeature = hover;
            m_pScene->Refresh();
        }
    } else if (m_pHoverFeature) {
        // Highlighting was switched off while a feature was hovered, so the leftover hover is
        // dropped once.
        m_pHoverFeature = nullptr;
        m_pScene->Refresh();
    }
}

bool EKGlobeFeatures::OnLButtonDown(const EKPoint2i& point)
{
    EKSphereCamera* camera = m_pScene->GetSphereCamera();
    EKViewport* viewport = camera ? camera->GetViewport() : nullptr;
    if (!viewport)
        return false;
    const int width = viewport->GetActualWidth(), height = viewport->GetActualHeight();
    if (EKHudControl* control = EKHudDrawer::FindControl(m_pScene->GetHudControlList(), point, width, height)) {
        m_pScene->GetRenderArgs()->FireHudControlMouseDown(control);
        return true;
    }
    EKControlPanel* panel = m_pScene->GetControlPanel();
    if (panel && panel->IsVisible()) {
        const EKRect2i r = EKHudDrawer::GetCompassRect(panel, width, height);
        // The right and bottom edges are outside: with left 10 and right 60, x = 59 hits and x =
        // 60 does not.
        if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom) {
            EKCameraState state;
            // The current state is read first so that the jump changes the heading alone.
            camera->GetCameraState(state);
            state.m_dHeading = 0.0;
            camera->JumpTo(state, true);
            m_pScene->Refresh();
            return true;
        }
    }
    return false;
}

void EKGlobeFeatures::Select(EKRenderer* renderer)
{
    EKRenderSelection* selection = m_pScene->GetRenderArgs()->GetRenderSelection();
    // The old highlights go before Clear empties the list that finds them, and before the new one
    // is set, so selecting the same feature again leaves it highlighted.
    for (int i = 0; i < selection->GetCount(); ++i)
        if (EKFeature* feature = selection->GetFeature(i))
            feature->SetHighlight(false);
    selection->Clear();
    if (renderer && renderer->IsFeatureRenderer()) {
        EKFeature* feature = static_cast<EKFeatureRenderer*>(renderer)->GetFeature();
        selection->AddFeature(feature, 0);
        feature->SetHighlight(true);
    }
    // A renderer that is no feature's becomes the selected object without entering the render
    // selection.
    m_pScene->SetSelectedObject(renderer);
    m_pScene->Refresh();
}

void EKGlobeFeatures::OnClick(const EKPoint2i& point, bool select)
{
    EK3DWindow* window = m_pScene->GetWindow();
    if (!window)
        return;
    // Read once before the click callback, so a callback that changes the window's action does not
    // alter how this click is treated.
    const EKEAction action = window->GetAction();
    EKHitTestItem item;
    const bool hit = HitTest(point, item, false, true, true, false, 0) && item.GetRenderer() &&
                     item.GetRenderer()->IsFeatureRenderer();
    auto* renderer = hit ? static_cast<EKFeatureRenderer*>(item.GetRenderer()) : nullptr;
    // In the drawing and tracking actions a click is not reported as a click on a feature.
    if (renderer && action != EKEA_DRAW_LINE && action != EKEA_DRAW_POLYGON && action != EKEA_TRACK_POLYLINE &&
        action != EKEA_TRACK_POLYGON && action != EKEA_TRACK_RECT)
        window->FireFeatureMouseClick(renderer->GetFeature(), point, item.GetWorldPos());
    const bool editing = action == EKEA_SELECT || action == EKEA_MOVE_FEATURE || action == EKEA_SCALE_MODEL ||
                         action == EKEA_RAISE_MODEL || action == EKEA_ROTATE_MODEL || action == EKEA_INSERT_NODE;
    // A click that hit no feature passes null, which clears the selection.
    if (editing && select && !m_pScene->GetRenderArgs()->IsEditSelectLocked())
        Select(renderer);
}

// Restarting the pass drops the renderers it collected. m_pHoverControl stays, since OnMouseMove
// checks it against the control list before using it.
void EKGlobeFeatures::Forget()
{
    m_Pass.Begin();
    m_pHoverFeature = nullptr;
}

} // namespace EKC
