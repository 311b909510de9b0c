/*
 * Passes mouse and key events on to the HUD, the current action or a camera, and draws frames on
 * demand. Route offers a mouse event to the HUD first, then to the action, and last to the camera
 * under the point; keys skip the HUD, and the wheel has its own path without the action. Refresh
 * only marks the window dirty, and Render decides whether a frame is due from that mark, the
 * camera's change count and the scene's NeedsFrame. Without a graphics device there is no render
 * window, and drawing, sizing and adding viewports then do nothing.
 */
#include "ek3dwindow.h"

#include <cstdlib>

#include "ek3dscene.h"
#include "ekfile.h"
#include "ekgraphicsdevice.h"
#include "ekrenderargs.h"
#include "ekrenderwindow.h"
#include "ekspherecamera.h"
#include "ekviewport.h"
#include "ekwindowoperateparam.h"
#include "ekworkspace.h"

namespace EKC {

EK3DWindow::EK3DWindow(HWND window)
{
    m_pDevice = EKWorkSpace::Instance()->AcquireGraphicsDevice();
    if (!m_pDevice)
        return;
    m_pRenderWindow.reset(m_pDevice->CreateRenderWindow(window));
    if (!m_pRenderWindow)
        EKFile::WriteLogInfo("EK3DWindow: the device made no render window");
}

EK3DWindow::~EK3DWindow()
{
    // The scene points into the render window's viewports: it goes first.
    m_pScene.reset();
    m_pRenderWindow.reset();
}

EKViewport* EK3DWindow::AddViewport(double left, double top, double width, double height, int kind)
{
    if (!m_pRenderWindow)
        return nullptr;
    // Callers measure top downwards while the viewport counts from the bottom, so relative values
    // are flipped: top 0 with height 0.25 gives a lower edge at 0.75.
    auto* viewport = new EKViewport(left, 1.0 - top - height, width, height,
                                    kind == 0 ? EKViewport::DIMENSION_RELATIVE : EKViewport::DIMENSION_ABSOLUTE);
    m_pRenderWindow->AddViewport(viewport);
    viewport->SetCamera(new EKSphereCamera);
    viewport->SetRenderWindow(m_pRenderWindow.get());
    // Must follow SetCamera, because the scene takes the camera from the viewport while attaching
    // it.
    if (m_pScene)
        m_pScene->AttachViewport(viewport);
    Refresh();
    return viewport;
}

void EK3DWindow::OnSize(int width, int height)
{
    // A negative size would turn into a huge value in the unsigned casts below. Zero is let
    // through, and CameraAt allows for it.
    if (!m_pRenderWindow || width < 0 || height < 0)
        return;
    m_pRenderWindow->SetWidth((uint32_t)width);
    m_pRenderWindow->SetHeight((uint32_t)height);
    m_pRenderWindow->UpdateDimensions();
    Refresh();
}

bool EK3DWindow::CameraChanged() const
{
    EKSphereCamera* camera = m_pScene ? dynamic_cast<EKSphereCamera*>(m_pScene->GetCamera()) : nullptr;
    // Compares with the count noted after the last drawn frame, so a camera moved by code that
    // never called Refresh is still drawn.
    return camera && camera->GetChangeCount() != m_nDrawnCameraChange;
}

void EK3DWindow::Render()
{
    if (!m_pRenderWindow)
        return;
    EKSphereCamera* camera = m_pScene ? dynamic_cast<EKSphereCamera*>(m_pScene->GetCamera()) : nullptr;
    // Advances the flight before the test below, so that a step it makes can show up as a camera
    // change. This happens on calls that end up drawing nothing as well.
    if (camera)
        camera->UpdateFlight();
    if (!m_bDirty && !CameraChanged() && !(m_pScene && m_pScene->NeedsFrame()))
        return;
    m_pDevice->BeginFrame();
    m_pRenderWindow->Render();
    m_pDevice->EndFrame();
    ++m_nFrameCount;
    m_bDirty = false;
    if (camera)
        m_nDrawnCameraChange = camera->GetChangeCount();
}

void EK3DWindow::Refresh()
{
    // Any number of requests before the next Render lead to one frame; m_nRefreshCount counts the
    // requests, m_nFrameCount the frames drawn.
    m_bDirty = true;
    ++m_nRefreshCount;
}

void EK3DWindow::ImmediatelyRefresh()
{
    Refresh();
    Render();
}

void EK3DWindow::SetActive(bool active)
{
    if (m_pRenderWindow)
        m_pRenderWindow->SetActive(active ? 1 : 0);
}

// Falls back to the first viewport when the point hits none, for example during a drag that leaves
// the viewport. Null means no render window, no viewport or a camera of another kind, so callers
// have to check.
EKSphereCamera* EK3DWindow::CameraAt(const EKPoint2i& point) const
{
    if (!m_pRenderWindow)
        return nullptr;
    EKViewport* viewport = nullptr;
    // In a window 800 pixels high, mouse y = 100 is looked up as 700. With no height yet, the
    // lookup is skipped and the first viewport is used.
    if (m_pRenderWindow->GetHeight() > 0) {
        // Viewports are found by bottom-up pixels.
        viewport = m_pRenderWindow->GetViewportByPos(EKPoint2i(point.x, (int)m_pRenderWindow->GetHeight() - point.y));
    }
    if (!viewport)
        viewport = m_pRenderWindow->GetViewport(0);
    return viewport ? dynamic_cast<EKSphereCamera*>(viewport->GetCamera()) : nullptr;
}

EKWindowOperateParam EK3DWindow::MakeParam(uint32_t flags, const EKPoint2i& point) const
{
    EKWindowOperateParam param;
    param.m_nFlags = flags;
    param.m_bLButtonDown = m_bLButtonDown;
    param.m_bRButtonDown = m_bRButtonDown;
    param.m_bMButtonDown = m_bMButtonDown;
    EKSphereCamera* camera = CameraAt(point);
    // The viewport is reached through the camera, so it is null whenever CameraAt finds no sphere
    // camera.
    param.m_pViewport = camera ? camera->GetViewport() : nullptr;
    return param;
}

void EK3DWindow::UpdateCursor(EKSphereCamera* camera, const EKPoint2i& point)
{
    if (!camera)
        return;
    // The window may override the camera's choice here. The callback runs only when the resulting
    // kind differs from the last one, not on each mouse move.
    const int kind = AdjustCursorKind(camera->GetCursorKind(), point);
    if (kind == m_nLastCursor)
        return;
    m_nLastCursor = kind;
    if (m_pLoadCursor)
        m_pLoadCursor(m_nLoadCursorContext, kind);
}

void EK3DWindow::Route(const EKActionInput& input)
{
    const EKPoint2i& point = input.point;
    EKWindowOperateParam param = MakeParam(input.buttons, point);
    EKSphereCamera* camera = CameraAt(point);
    // An event the HUD consumes ends here: neither action nor camera sees it, and the cursor stays
    // as it is.
    if (input.kind != EKActionInput::KEY_DOWN && HandleHudEvent(param, point))
        return;
    if (!HandleActionEvent(input) && camera) {
        // OnMouseMove gets this local copy, so whatever it does to the point cannot affect the
        // cursor update below.
        EKPoint2i movePoint = point;
        switch (input.kind) {
        case EKActionInput::L_DOWN: camera->OnLButtonDown(&param, point); break;
        case EKActionInput::L_UP: camera->OnLButtonUp(&param, point); break;
        case EKActionInput::L_DBLCLK: camera->OnLButtonDblClk(&param, point); break;
        case EKActionInput::R_DOWN: camera->OnRButtonDown(&param, point); break;
        case EKActionInput::R_UP: camera->OnRButtonUp(&param, point); break;
        case EKActionInput::R_DBLCLK: camera->OnRButtonDblClk(&param, point); break;
        case EKActionInput::M_DOWN: camera->OnMButtonDown(&param, point); break;
        case EKActionInput::M_UP: camera->OnMButtonUp(&param, point); break;
        case EKActionInput::MOVE: camera->OnMouseMove(&param, movePoint); break;
        // OnMouseWheel calls the camera itself, because it has a delta to pass along.
        case EKActionInput::WHEEL: break;
        case EKActionInput::KEY_DOWN: camera->OnKeyDown(input.key, 1, input.modifiers); break;
        }
    }
    if (input.kind != EKActionInput::KEY_DOWN && input.kind != EKActionInput::WHEEL)
        UpdateCursor(camera, point);
}

namespace {

EKActionInput MakeInput(EKActionInput::Kind kind, uint32_t flags, const EKPoint2i& point)
{
    EKActionInput input;
    input.kind = kind;
    input.buttons = flags;
    input.point = point;
    return input;
}

} // namespace

void EK3DWindow::OnLButtonDown(uint32_t flags, EKPoint2i point)
{
    // Cleared before the HUD is asked, so a press that the HUD takes cannot turn the following
    // release into a click.
    m_bLeftPressed = false;
    if (OnHudLButtonDown(point))
        return;
    m_bLeftPressed = true;
    m_LeftPressPoint = point;
    Route(MakeInput(EKActionInput::L_DOWN, flags, point));
}

void EK3DWindow::OnLButtonUp(uint32_t flags, EKPoint2i point)
{
    EKActionInput input = MakeInput(EKActionInput::L_UP, flags, point);
    // A click needs a press that reached the window and at most 3 pixels of movement on each axis.
    // Pressed at (100, 100), a release at (103, 97) is a click and one at (104, 100) is a drag.
    input.click = m_bLeftPressed && std::abs(point.x - m_LeftPressPoint.x) <= 3 &&
                  std::abs(point.y - m_LeftPressPoint.y) <= 3;
    m_bLeftPressed = false;
    Route(input);
    // Runs after Route, so the release has been handled by then, and it runs whether or not the
    // HUD or the action consumed it.
    if (input.click)
        OnLeftClick(point);
}

void EK3DWindow::OnRButtonDown(uint32_t flags, EKPoint2i point)
{
    Route(MakeInput(EKActionInput::R_DOWN, flags, point));
}

void EK3DWindow::OnRButtonUp(uint32_t flags, EKPoint2i point)
{
    Route(MakeInput(EKActionInput::R_UP, flags, point));
}

void EK3DWindow::OnMButtonDown(uint32_t flags, EKPoint2i point)
{
    Route(MakeInput(EKActionInput::M_DOWN, flags, point));
}

void EK3DWindow::OnMButtonUp(uint32_t flags, EKPoint2i point)
{
    Route(MakeInput(EKActionInput::M_UP, flags, point));
}

void EK3DWindow::OnMouseMove(uint32_t flags, EKPoint2i point)
{
    // Kept for SetAction, which has to update the cursor without a mouse event of its own.
    m_LastMousePoint = point;
    OnHudMouseMove(point);
    Route(MakeInput(EKActionInput::MOVE, flags, point));
    if (m_pScene) {
        // The status bar shows the point under the mouse: a new point is worth a frame.
        EKRenderArgs* args = m_pScene->GetRenderArgs();
        // The new position has to be set first, since the terrain point is then read from the same
        // arguments.
        args->SetMousePoint(point);
        const EKPoint3d geo = args->GetGeoMousePointOnTerrain();
        if (!(geo == m_LastMouseGeo)) {
            m_LastMouseGeo = geo;
            // Sets the mark directly instead of calling Refresh, so mouse moves do not raise
            // m_nRefreshCount.
            m_bDirty = true;
        }
    }
}

void EK3DWindow::OnMouseWheel(uint32_t flags, int16_t delta, EKPoint2i point)
{
    EKWindowOperateParam param = MakeParam(flags, point);
    if (HandleHudEvent(param, point))
        return;
    if (EKSphereCamera* camera = CameraAt(point))
        camera->OnMouseWheel(&param, delta, point);
}

void EK3DWindow::OnMouseLeave()
{
    // A button let go outside may never be reported here, so the states are dropped; a later
    // release without a new press is then no click.
    m_bLButtonDown = m_bRButtonDown = m_bMButtonDown = false;
    m_bLeftPressed = false;
}

void EK3DWindow::OnKeyDown(uint32_t key, uint32_t, uint32_t flags)
{
    EKActionInput input = MakeInput(EKActionInput::KEY_DOWN, 0, EKPoint2i());
    input.key = key;
    input.modifiers = flags;
    Route(input);
}

void EK3DWindow::OnKeyUp(uint32_t, uint32_t, uint32_t)
{
}

void EK3DWindow::OnLButtonDblClk(uint32_t flags, EKPoint2i point)
{
    Route(MakeInput(EKActionInput::L_DBLCLK, flags, point));
}

void EK3DWindow::OnRButtonDblClk(uint32_t flags, EKPoint2i point)
{
    Route(MakeInput(EKActionInput::R_DBLCLK, flags, point));
}

void EK3DWindow::SetAction(EKEAction action)
{
    if (action == m_eAction)
        return;
    // Called while m_eAction still holds the old action, so an override can wind that one up.
    // Setting the current action again returns earlier and does not get here.
    OnActionChanging(m_eAction, action);
    m_eAction = action;
    Refresh();
    // Shows the new action's cursor at once, without waiting for the mouse to move.
    UpdateCursor(CameraAt(m_LastMousePoint), m_LastMousePoint);
}

// Holds one callback at a time: a second call replaces the first, and null turns the notification
// off. The context is handed back unchanged as the first argument.
void EK3DWindow::SetFeatureMouseClickFunc(FeatureMouseClickFunc func, int64_t context)
{
    m_pFeatureMouseClick = func;
    m_nFeatureMouseClickContext = context;
}

void EK3DWindow::SetLoadCursorFunc(LoadCursorFunc func, int64_t context)
{
    m_pLoadCursor = func;
    m_nLoadCursorContext = context;
}

void EK3DWindow::SetDrawAddFeatureFunc(DrawAddFeatureFunc func, int64_t context)
{
    m_pDrawAddFeature = func;
    m_nDrawAddFeatureContext = context;
}

void EK3DWindow::FireFeatureMouseClick(EKFeature* feature, const EKPoint2i& point, const EKVec3d& world) const
{
    if (m_pFeatureMouseClick)
        m_pFeatureMouseClick(m_nFeatureMouseClickContext, feature, point, world);
}

void EK3DWindow::FireDrawAddFeature(EKRenderer* renderer) const
{
    if (m_pDrawAddFeature)
        m_pDrawAddFeature(m_nDrawAddFeatureContext, renderer);
}

EKRenderer* EK3DWindow::GetSelectedObject() const
{
    return m_pScene ? m_pScene->GetSelectedObject() : nullptr;
}

} // namespace EKC
