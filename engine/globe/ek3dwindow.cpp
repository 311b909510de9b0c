#include "ek3dwindow.h"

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
    auto* viewport = new EKViewport(left, 1.0 - top - height, width, height,
                                    kind == 0 ? EKViewport::DIMENSION_RELATIVE : EKViewport::DIMENSION_ABSOLUTE);
    m_pRenderWindow->AddViewport(viewport);
    viewport->SetCamera(new EKSphereCamera);
    viewport->SetRenderWindow(m_pRenderWindow.get());
    if (m_pScene)
        m_pScene->AttachViewport(viewport);
    Refresh();
    return viewport;
}

void EK3DWindow::OnSize(int width, int height)
{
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
    return camera && camera->GetChangeCount() != m_nDrawnCameraChange;
}

void EK3DWindow::Render()
{
    if (!m_pRenderWindow)
        return;
    EKSphereCamera* camera = m_pScene ? dynamic_cast<EKSphereCamera*>(m_pScene->GetCamera()) : nullptr;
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

EKSphereCamera* EK3DWindow::CameraAt(const EKPoint2i& point) const
{
    if (!m_pRenderWindow)
        return nullptr;
    EKViewport* viewport = nullptr;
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
    param.m_pViewport = camera ? camera->GetViewport() : nullptr;
    return param;
}

void EK3DWindow::UpdateCursor(EKSphereCamera* camera)
{
    if (!camera)
        return;
    const int kind = camera->GetCursorKind();
    if (kind == m_nLastCursor)
        return;
    m_nLastCursor = kind;
    if (m_pLoadCursor)
        m_pLoadCursor(m_nLoadCursorContext, kind);
}

void EK3DWindow::RouteButton(ButtonEvent event, uint32_t flags, const EKPoint2i& point)
{
    EKWindowOperateParam param = MakeParam(flags, point);
    if (HandleHudEvent(param, point) || HandleActionEvent(param, point))
        return;
    EKSphereCamera* camera = CameraAt(point);
    if (!camera)
        return;
    switch (event) {
    case L_DOWN: camera->OnLButtonDown(&param, point); break;
    case L_UP: camera->OnLButtonUp(&param, point); break;
    case R_DOWN: camera->OnRButtonDown(&param, point); break;
    case R_UP: camera->OnRButtonUp(&param, point); break;
    case M_DOWN: camera->OnMButtonDown(&param, point); break;
    case M_UP: camera->OnMButtonUp(&param, point); break;
    }
    UpdateCursor(camera);
}

void EK3DWindow::OnLButtonDown(uint32_t flags, EKPoint2i point)
{
    RouteButton(L_DOWN, flags, point);
}

void EK3DWindow::OnLButtonUp(uint32_t flags, EKPoint2i point)
{
    RouteButton(L_UP, flags, point);
}

void EK3DWindow::OnRButtonDown(uint32_t flags, EKPoint2i point)
{
    RouteButton(R_DOWN, flags, point);
}

void EK3DWindow::OnRButtonUp(uint32_t flags, EKPoint2i point)
{
    RouteButton(R_UP, flags, point);
}

void EK3DWindow::OnMButtonDown(uint32_t flags, EKPoint2i point)
{
    RouteButton(M_DOWN, flags, point);
}

void EK3DWindow::OnMButtonUp(uint32_t flags, EKPoint2i point)
{
    RouteButton(M_UP, flags, point);
}

void EK3DWindow::OnMouseMove(uint32_t flags, EKPoint2i point)
{
    EKWindowOperateParam param = MakeParam(flags, point);
    if (!HandleHudEvent(param, point) && !HandleActionEvent(param, point)) {
        if (EKSphereCamera* camera = CameraAt(point)) {
            camera->OnMouseMove(&param, point);
            UpdateCursor(camera);
        }
    }
    if (m_pScene) {
        // The status bar shows the point under the mouse: a new point is worth a frame.
        EKRenderArgs* args = m_pScene->GetRenderArgs();
        args->SetMousePoint(point);
        const EKPoint3d geo = args->GetGeoMousePointOnTerrain();
        if (!(geo == m_LastMouseGeo)) {
            m_LastMouseGeo = geo;
            m_bDirty = true;
        }
    }
}

void EK3DWindow::OnMouseWheel(uint32_t flags, int16_t delta, EKPoint2i point)
{
    EKWindowOperateParam param = MakeParam(flags, point);
    if (HandleHudEvent(param, point) || HandleActionEvent(param, point))
        return;
    if (EKSphereCamera* camera = CameraAt(point))
        camera->OnMouseWheel(&param, delta, point);
}

void EK3DWindow::OnMouseLeave()
{
    m_bLButtonDown = m_bRButtonDown = m_bMButtonDown = false;
}

void EK3DWindow::OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags)
{
    EKWindowOperateParam param = MakeParam(0, EKPoint2i());
    if (HandleActionEvent(param, EKPoint2i()))
        return;
    if (EKSphereCamera* camera = CameraAt(EKPoint2i()))
        camera->OnKeyDown(key, repeat, flags);
}

void EK3DWindow::OnKeyUp(uint32_t, uint32_t, uint32_t)
{
}

void EK3DWindow::OnLButtonDblClk(uint32_t flags, EKPoint2i point)
{
    EKWindowOperateParam param = MakeParam(flags, point);
    if (HandleHudEvent(param, point) || HandleActionEvent(param, point))
        return;
    if (EKSphereCamera* camera = CameraAt(point))
        camera->OnLButtonDblClk(&param, point);
}

void EK3DWindow::OnRButtonDblClk(uint32_t flags, EKPoint2i point)
{
    EKWindowOperateParam param = MakeParam(flags, point);
    if (HandleHudEvent(param, point) || HandleActionEvent(param, point))
        return;
    if (EKSphereCamera* camera = CameraAt(point))
        camera->OnRButtonDblClk(&param, point);
}

void EK3DWindow::SetAction(EKEAction action)
{
    if (action != m_eAction) {
        m_eAction = action;
        Refresh();
    }
}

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
