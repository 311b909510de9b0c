// EK3DScene: the scene of a 3D window: its lists, render arguments, camera and selection.
#pragma once

#include <cstdint>
#include <memory>

#include "ekrenderargs.h"
#include "ekrenderlists.h"
#include "ekstring.h"

namespace EKC {

class EK3DWindow;
class EKCamera;
class EKLayer;
class EKRenderer;
class EKViewport;

// Owns its renderer and HUD lists (Add(object, true) adopts) and its render arguments. The
// window it belongs to is told when the scene needs drawing.
class EK3DScene
{
public:
    explicit EK3DScene(EK3DWindow* window);
    virtual ~EK3DScene();
    EK3DScene(const EK3DScene&) = delete;
    EK3DScene& operator=(const EK3DScene&) = delete;

    EKHudControlList* GetHudControlList() { return &m_HudControls; }
    EKRendererList* GetRendererList() { return &m_Renderers; }
    EKRenderArgs* GetRenderArgs() { return &m_RenderArgs; }

    // The camera of the first viewport; null before one was added.
    EKCamera* GetCamera() const;
    EKViewport* GetViewport() const { return m_pViewport; }
    // Called by the window for its first viewport.
    virtual void AttachViewport(EKViewport* viewport);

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

protected:
    EK3DWindow* m_pWindow;
    EKViewport* m_pViewport = nullptr;
    EKRenderArgs m_RenderArgs;

private:
    EKHudControlList m_HudControls;
    EKRendererList m_Renderers;
    EKRenderer* m_pSelectedObject = nullptr;
    EKLayer* m_pDestLayer = nullptr;
    bool m_bStereo = false;
    int m_nStereoMode = 2;
    EKString m_strSpaceFilePath;
    bool m_bModified = false;
};

} // namespace EKC
