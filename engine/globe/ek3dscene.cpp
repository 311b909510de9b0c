/*
 * Connects the layer, terrain and memory-layer lists with the window that draws them, through one
 * shared set of hooks. Before something is removed, a hook leads to a Forget method, which drops
 * the scene's pointers to it while it still exists and asks the window for a frame. The first
 * viewport attached supplies the camera, both to the render arguments and to NeedsFrame, which
 * keeps frames coming during animations and camera flights.
 */
#include "ek3dscene.h"

#include "ek3dwindow.h"
#include "ekanimationpages.h"
#include "ekdatamanager.h"
#include "ekedithistory.h"
#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekfeaturerenderer.h"
#include "eklayers.h"
#include "ekmemorylayer.h"
#include "ekterrains.h"
#include "ekrenderer.h"
#include "ekrenderselection.h"
#include "ekspherecamera.h"
#include "ekviewport.h"

namespace EKC {

EK3DScene::EK3DScene(EK3DWindow* window)
    : m_pWindow(window)
    , m_pDataManager(new EKDataManager)
    , m_pAnimationPages(new EKAnimationPages)
{
    // A null feature array means that the whole layer is leaving, otherwise only the listed
    // features are.
    m_Hooks.beforeRemove = [this](EKLayer* layer, const EKFeatureArray* features) {
        if (features)
            ForgetFeatures(layer, *features);
        else
            ForgetLayer(layer);
    };
    m_Hooks.beforeRemoveTerrain = [this](EKTerrain* terrain) { ForgetTerrain(terrain); };
    m_Hooks.changed = [this]() { Refresh(); };
    m_pTerrains.reset(new EKTerrains(m_pDataManager.get()));
    m_pLayers.reset(new EKLayers(m_pDataManager.get()));
    m_pMemoryLayer.reset(new EKMemoryLayer);
    // The lists receive the address of m_Hooks, not a copy made here, so it must stay valid for as
    // long as they live.
    m_pTerrains->SetHooks(&m_Hooks);
    m_pLayers->SetHooks(&m_Hooks);
    m_pMemoryLayer->SetHooks(&m_Hooks);
}

EK3DScene::~EK3DScene()
{
    // The lists go without telling a scene that is going too.
    m_Hooks = EKSceneHooks();
    m_pSelectedObject = nullptr;
    m_pDestLayer = nullptr;
    m_RenderArgs.GetRenderSelection()->Clear();
    m_RenderArgs.GetEditHistory()->Clear();
    m_pMemoryLayer.reset();
    m_pLayers.reset();
    m_pTerrains.reset();
}

EKCamera* EK3DScene::GetCamera() const
{
    return m_pViewport ? m_pViewport->GetCamera() : nullptr;
}

bool EK3DScene::NeedsFrame() const
{
    if (m_pAnimationPages->IsAnyPlaying())
        return true;
    // Without a viewport, or with another kind of camera, the cast gives null and no frame is
    // asked for.
    auto* camera = dynamic_cast<EKSphereCamera*>(GetCamera());
    return camera && camera->IsMoving();
}

void EK3DScene::AttachViewport(EKViewport* viewport)
{
    // The first viewport stays for good; later ones change neither the camera nor the render
    // arguments.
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

void EK3DScene::ForgetTerrain(EKTerrain*)
{
    Refresh();
}

void EK3DScene::ForgetFeatures(EKLayer* layer, const EKFeatureArray& features)
{
    auto* selected = dynamic_cast<EKFeatureRenderer*>(m_pSelectedObject);
    for (int i = 0; i < features.GetSize(); ++i) {
        EKFeature* feature = features[i];
        if (!feature)
            continue;
        // The layer is compared too, so a selected renderer of the same feature in another layer
        // stays selected.
        if (selected && selected->GetFeature() == feature && selected->GetLayer() == layer)
            m_pSelectedObject = nullptr;
        m_RenderArgs.GetRenderSelection()->RemoveFeature(feature);
    }
    Refresh();
}

} // namespace EKC
