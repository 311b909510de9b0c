/*
 * Connects the 3D window's mouse and action events to the globe scene. Hover, HUD presses and
 * clicks go to the scene's features, while action input, cursor choice and drawing control go to
 * its interaction handler. The scene exists only if the render window could be made, so each
 * handler tests for null and otherwise reports the event as unused or does nothing.
 */
#include "ekglobe3dwindow.h"

#include "ekglobe3dscene.h"
#include "ekglobefeatures.h"
#include "ekinteractionhandler.h"

namespace EKC {

EKGlobe3DWindow::EKGlobe3DWindow(HWND window)
    : EK3DWindow(window)
{
    if (GetRenderWindow())
        SetScene(new EKGlobe3DScene(this));
}

EKGlobe3DWindow::~EKGlobe3DWindow() = default;

EKGlobe3DScene* EKGlobe3DWindow::GetGlobe3DScene() const
{
    // The unchecked cast relies on the constructor's choice of scene: a scene of another type set
    // on this window would break it.
    return static_cast<EKGlobe3DScene*>(Get3DScene());
}

void EKGlobe3DWindow::OnHudMouseMove(const EKPoint2i& point)
{
    if (EKGlobe3DScene* scene = GetGlobe3DScene())
        scene->GetFeatures()->OnMouseMove(point);
}

bool EKGlobe3DWindow::OnHudLButtonDown(const EKPoint2i& point)
{
    EKGlobe3DScene* scene = GetGlobe3DScene();
    return scene && scene->GetFeatures()->OnLButtonDown(point);
}

void EKGlobe3DWindow::OnLeftClick(const EKPoint2i& point)
{
    // The interaction handler decides whether this click may change the selection, as the current
    // action may need clicks for itself.
    if (EKGlobe3DScene* scene = GetGlobe3DScene())
        scene->GetFeatures()->OnClick(point, scene->GetInteraction()->AllowsClickSelection());
}

int EKGlobe3DWindow::AdjustCursorKind(int kind, const EKPoint2i& point)
{
    EKGlobe3DScene* scene = GetGlobe3DScene();
    return scene ? scene->GetInteraction()->CursorKind(kind, point) : kind;
}

bool EKGlobe3DWindow::HandleActionEvent(const EKActionInput& input)
{
    EKGlobe3DScene* scene = GetGlobe3DScene();
    return scene && scene->GetInteraction()->HandleInput(input);
}

void EKGlobe3DWindow::OnActionChanging(EKEAction, EKEAction)
{
    // Ends what is in progress whichever actions are involved, so no half-finished drag or track
    // is carried into the next one.
    if (EKGlobe3DScene* scene = GetGlobe3DScene())
        scene->GetInteraction()->EndInteraction();
}

void EKGlobe3DWindow::ContinueDraw()
{
    if (EKGlobe3DScene* scene = GetGlobe3DScene())
        scene->GetInteraction()->ContinueDraw();
}

} // namespace EKC
