// EK3DWindow: a native window the engine draws into, with its viewports, scene and input.
#pragma once

#include <cstdint>
#include <memory>

#include "ekactioninput.h"
#include "ekeaction.h"
#include "ekplatform.h"
#include "ekpoint.h"
#include "ekvec.h"

namespace EKC {

class EK3DScene;
class EKFeature;
class EKGraphicsDevice;
class EKRenderWindow;
class EKRenderer;
class EKSphereCamera;
class EKViewport;
class EKWindowOperateParam;
class EKWorkSpace;

// Draws a frame only when something changed (the camera moved or flies, Refresh, the mouse point
// moved, data arrived). Input (widget pixels, y down) goes to the HUD, then to the handler of the
// current action, and what neither uses to the navigation of the viewport's camera. All calls and
// callbacks run on the GUI thread.
class EK3DWindow
{
public:
    typedef void (*FeatureMouseClickFunc)(int64_t context, EKFeature* feature, EKPoint2i point, EKVec3d world);
    typedef void (*LoadCursorFunc)(int64_t context, int kind);
    typedef void (*DrawAddFeatureFunc)(int64_t context, EKRenderer* renderer);

    // Makes the render window on the handle through the workspace's device; the scene is made
    // by the subclass. Without a device or render window there is no scene.
    explicit EK3DWindow(HWND window);
    virtual ~EK3DWindow();
    EK3DWindow(const EK3DWindow&) = delete;
    EK3DWindow& operator=(const EK3DWindow&) = delete;

    void AttachWorkSpace(EKWorkSpace* workspace) { m_pWorkSpace = workspace; }
    EKWorkSpace* GetWorkSpace() const { return m_pWorkSpace; }
    EK3DScene* Get3DScene() const { return m_pScene.get(); }
    EKRenderWindow* GetRenderWindow() const { return m_pRenderWindow.get(); }
    // The workspace's device the window draws through; null when there is none.
    EKGraphicsDevice* GetGraphicsDevice() const { return m_pDevice; }

    // Fractions of the window with the origin at the top left; a new sphere camera looks
    // through it. Null when the window has no render window.
    EKViewport* AddViewport(double left, double top, double width, double height, int kind);
    void OnSize(int width, int height);

    // Draws one frame when the scene needs one.
    void Render();
    void Refresh();
    void ImmediatelyRefresh();
    void SetActive(bool active);

    // Counters for tests: Refresh calls and frames drawn.
    int GetRefreshCount() const { return m_nRefreshCount; }
    int GetFrameCount() const { return m_nFrameCount; }

    // Mouse input: a flag word (1 left, 2 right, 3 middle button held; 0 none) and a point.
    void OnLButtonDown(uint32_t flags, EKPoint2i point);
    void OnLButtonUp(uint32_t flags, EKPoint2i point);
    void OnRButtonDown(uint32_t flags, EKPoint2i point);
    void OnRButtonUp(uint32_t flags, EKPoint2i point);
    void OnMButtonDown(uint32_t flags, EKPoint2i point);
    void OnMButtonUp(uint32_t flags, EKPoint2i point);
    void OnMouseMove(uint32_t flags, EKPoint2i point);
    void OnMouseWheel(uint32_t flags, int16_t delta, EKPoint2i point);
    void OnMouseLeave();
    // Keys as their codes (arrows 37–40), repeat count and modifier flag (1 Shift, 2 Ctrl, 4 Alt).
    void OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags);
    void OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags);
    void OnLButtonDblClk(uint32_t flags, EKPoint2i point);
    void OnRButtonDblClk(uint32_t flags, EKPoint2i point);
    void SetLButtonDown(bool down) { m_bLButtonDown = down; }
    void SetRButtonDown(bool down) { m_bRButtonDown = down; }
    void SetMButtonDown(bool down) { m_bMButtonDown = down; }

    EKEAction GetAction() const { return m_eAction; }
    // Ends the interaction in progress without callbacks, then switches.
    void SetAction(EKEAction action);
    // In the select action: following clicks append vertices to the selected line or polygon
    // until a double click or Esc; does nothing without one or while it goes on already.
    virtual void ContinueDraw() {}

    void SetFeatureMouseClickFunc(FeatureMouseClickFunc func, int64_t context);
    void SetLoadCursorFunc(LoadCursorFunc func, int64_t context);
    void SetDrawAddFeatureFunc(DrawAddFeatureFunc func, int64_t context);
    void FireFeatureMouseClick(EKFeature* feature, const EKPoint2i& point, const EKVec3d& world) const;
    void FireDrawAddFeature(EKRenderer* renderer) const;

    EKRenderer* GetSelectedObject() const;
    bool GetFeatureMouseOverEnable() const { return m_bMouseOverEnable; }
    void SetFeatureMouseOverEnable(bool enable) { m_bMouseOverEnable = enable; }
    bool GetFeatureMouseOverHighlight() const { return m_bMouseOverHighlight; }
    void SetFeatureMouseOverHighlight(bool highlight) { m_bMouseOverHighlight = highlight; }

protected:
    void SetScene(EK3DScene* scene) { m_pScene.reset(scene); }

    // Hooks of the input chain; true when the event was used and navigation must not see it.
    virtual bool HandleHudEvent(EKWindowOperateParam&, const EKPoint2i&) { return false; }
    virtual bool HandleActionEvent(const EKActionInput&) { return false; }
    // Called by SetAction before the action changes.
    virtual void OnActionChanging(EKEAction, EKEAction) {}
    // Seen before anything else: every move, and left presses (true: used, nothing else sees it).
    virtual void OnHudMouseMove(const EKPoint2i&) {}
    virtual bool OnHudLButtonDown(const EKPoint2i&) { return false; }
    // A left release within 3 px of its press, after the release was handled.
    virtual void OnLeftClick(const EKPoint2i&) {}
    // The cursor kind to report over the point, given the navigation's (the action's kind while
    // navigation is idle).
    virtual int AdjustCursorKind(int kind, const EKPoint2i&) { return kind; }

private:

    EKSphereCamera* CameraAt(const EKPoint2i& point) const;
    EKWindowOperateParam MakeParam(uint32_t flags, const EKPoint2i& point) const;
    // HUD, then the action, then navigation; the cursor follows.
    void Route(const EKActionInput& input);
    // Reports the navigation's cursor kind (as adjusted for the point) when it changed.
    void UpdateCursor(EKSphereCamera* camera, const EKPoint2i& point);
    bool CameraChanged() const;

    EKWorkSpace* m_pWorkSpace = nullptr;
    EKGraphicsDevice* m_pDevice = nullptr;
    std::unique_ptr<EKRenderWindow> m_pRenderWindow;
    std::unique_ptr<EK3DScene> m_pScene;

    bool m_bDirty = true;
    uint64_t m_nDrawnCameraChange = 0;
    int m_nRefreshCount = 0;
    int m_nFrameCount = 0;

    EKEAction m_eAction = EKEA_NONE;
    bool m_bLButtonDown = false;
    bool m_bRButtonDown = false;
    bool m_bMButtonDown = false;
    bool m_bMouseOverEnable = false;
    bool m_bMouseOverHighlight = false;
    int m_nLastCursor = -1;
    EKPoint2i m_LastMousePoint;
    // Where the left button went down, while it is down on the globe.
    bool m_bLeftPressed = false;
    EKPoint2i m_LeftPressPoint;
    EKPoint3d m_LastMouseGeo;

    FeatureMouseClickFunc m_pFeatureMouseClick = nullptr;
    int64_t m_nFeatureMouseClickContext = 0;
    LoadCursorFunc m_pLoadCursor = nullptr;
    int64_t m_nLoadCursorContext = 0;
    DrawAddFeatureFunc m_pDrawAddFeature = nullptr;
    int64_t m_nDrawAddFeatureContext = 0;
};

} // namespace EKC
