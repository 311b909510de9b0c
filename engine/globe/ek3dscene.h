// EK3DScene: the scene of a 3D window: its lists, render arguments, camera and selection.
#pragma once

#include <cstdint>
#include <memory>

#include "ekrenderargs.h"
#include "ekrenderlists.h"
#include "ekscenehooks.h"
#include "ekstring.h"

namespace EKC {

class EK3DWindow;
class EKAnimationPages;
class EKCamera;
class EKDataManager;
class EKFeatureArray;
class EKLayer;
class EKLayers;
class EKMemoryLayer;
class EKTerrain;
class EKTerrains;
class EKRenderer;
class EKViewport;

// Owns its data manager, layer and terrain lists, memory layer, renderer and HUD lists
// (Add(object, true) adopts) and its render arguments. The window it belongs to is told when the
// scene needs drawing; whatever points at a layer or feature lets go before it is removed.
class EK3DScene
{
public:
    explicit EK3DScene(EK3DWindow* window);
    virtual ~EK3DScene();
    EK3DScene(const EK3DScene&) = delete;
    EK3DScene& operator=(const EK3DScene&) = delete;

    EKLayers* GetLayers() const { return m_pLayers.get(); }
    EKTerrains* GetTerrains() const { return m_pTerrains.get(); }
    EKMemoryLayer* GetMemoryLayer() const { return m_pMemoryLayer.get(); }
    EKDataManager* GetDataManager() const { return m_pDataManager.get(); }

    EKHudControlList* GetHudControlList() { return &m_HudControls; }
    EKRendererList* GetRendererList() { return &m_Renderers; }
    EKRenderArgs* GetRenderArgs() { return &m_RenderArgs; }

    // The camera of the first viewport; null before one was added.
    EKCamera* GetCamera() const;
    EKViewport* GetViewport() const { return m_pViewport; }
    // Called by the window for its first viewport.
    virtual void AttachViewport(EKViewport* viewport);
    // True when the scene has work for a frame although nothing marked it dirty (results of
    // background loading waiting for the GUI thread, a playing animation, a moving camera
    // flight). Any thread's results count.
    virtual bool NeedsFrame() const;

    // The scene's animations; playing pages drive the camera of the first viewport.
    EKAnimationPages* GetAnimationPages() const { return m_pAnimationPages.get(); }

    EKRenderer* GetSelectedObject() const { return m_pSelectedObject; }
    void SetSelectedObject(EKRenderer* renderer);
    EKLayer* GetDestLayerFeatureAdd() const { return m_pDestLayer; }
    void SetDestLayerFeatureAdd(EKLayer* layer) { m_pDestLayer = layer; }

    bool IsStereoEnable() const { return m_bStereo; }
    void SetStereoEnable(bool enable) { m_bStereo = enable; }
    int GetStereoMode() const { return m_nStereoMode; }
    // 2 side by side, 3 above and below.
    void SetStereoMode(int mode) { m_nStereoMode = mode; }

    // 0 connected, 1 full, 2 refused credentials, 3 other failure: there is no data server here.
    int ConnectServer2(const EKString& host, uint16_t port, const EKString& user, const EKString& password);

    void SetSceneSpaceFilePath(const EKString& path) { m_strSpaceFilePath = path; }
    const EKString& GetSceneSpaceFilePath() const { return m_strSpaceFilePath; }
    void SetModified(bool modified) { m_bModified = modified; }
    bool IsModified() const { return m_bModified; }
    // Asks the window to draw the next frame.
    void Refresh();

    EK3DWindow* GetWindow() const { return m_pWindow; }

    // Whatever points at the layer lets go of it: the destination layer, the selected object,
    // the selection entries and the edit history; subclasses add their own.
    virtual void ForgetLayer(EKLayer* layer);
    // The same for features leaving a layer: the selected object and the selection entries.
    virtual void ForgetFeatures(EKLayer* layer, const EKFeatureArray& features);
    // Before a terrain leaves its list.
    virtual void ForgetTerrain(EKTerrain* terrain);

protected:
    // What the lists tell the scene; a derived scene adds its own handlers.
    EKSceneHooks& GetHooks() { return m_Hooks; }

    EK3DWindow* m_pWindow;
    EKViewport* m_pViewport = nullptr;
    EKRenderArgs m_RenderArgs;

private:
    EKHudControlList m_HudControls;
    EKRendererList m_Renderers;
    // Declared in the order they must outlive each other: datasets, then the hooks, then the
    // lists over them.
    std::unique_ptr<EKDataManager> m_pDataManager;
    EKSceneHooks m_Hooks;
    std::unique_ptr<EKTerrains> m_pTerrains;
    std::unique_ptr<EKLayers> m_pLayers;
    std::unique_ptr<EKMemoryLayer> m_pMemoryLayer;
    EKRenderer* m_pSelectedObject = nullptr;
    EKLayer* m_pDestLayer = nullptr;
    bool m_bStereo = false;
    int m_nStereoMode = 2;
    EKString m_strSpaceFilePath;
    bool m_bModified = false;

    std::unique_ptr<EKAnimationPages> m_pAnimationPages;
};

} // namespace EKC
