#include "ek3dscene.h"

#include "ek3dwindow.h"
#include "ekedithistory.h"
#include "ekrenderer.h"
#include "ekrenderselection.h"
#include "ekspherecamera.h"
#include "ekviewport.h"

namespace EKC {

EK3DScene::EK3DScene(EK3DWindow* window)
    : m_pWindow(window)
{
}

EK3DScene::~EK3DScene() = default;

EKCamera* EK3DScene::GetCamera() const
{
    return m_pViewport ? m_pViewport->GetCamera() : nullptr;
}

void EK3DScene::AttachViewport(EKViewport* viewport)
{
    if (m_pViewport)
        return;
    m_pViewport = viewport;
    auto* camera = dynamic_cast<EKSphereCamera*>(viewport->GetCamera());
    m_RenderArgs.SetCamera(camera);
    if (camera)
        camera->SetGGrid(m_RenderArgs.GetGGrid());
}

void EK3DScene::SetSelectedObject(EKRenderer* renderer)
{
    if (renderer != m_pSelectedObject) {
        m_pSelectedObject = renderer;
        Refresh();
    }
}

int EK3DScene::ConnectServer2(const EKString&, uint16_t, const EKString&, const EKString&)
{
    return 3;
}

void EK3DScene::Refresh()
{
    if (m_pWindow)
        m_pWindow->Refresh();
}

void EK3DScene::ForgetLayer(EKLayer* layer)
{
    if (!layer)
        return;
    if (m_pDestLayer == layer)
        m_pDestLayer = nullptr;
    if (m_pSelectedObject && m_pSelectedObject->GetLayer() == layer)
        m_pSelectedObject = nullptr;
    m_RenderArgs.GetRenderSelection()->RemoveLayer(layer);
    m_RenderArgs.GetEditHistory()->RemoveLayer(layer);
    Refresh();
}

} // namespace EKC
