// EKGlobeFeatures: the globe scene's features, HUD, status and scale bars, picking and clicks.
#pragma once

#include <memory>

#include "ekdrawcontext.h"
#include "ekfeaturepass.h"
#include "ekhittestitem.h"
#include "ekhuddrawer.h"
#include "ekpoint.h"

namespace EKC {

class EKFeature;
class EKGlobe3DScene;
class EKHudControl;

// The frame calls the Draw steps in its order between BeginFrame and EndFrame. Picking walks the
// same rules the frame draws by, so only drawn features of selectable layers are hit. Mouse
// input of the window comes here first: HUD hover and presses, clicks on features, hovering.
class EKGlobeFeatures
{
public:
    explicit EKGlobeFeatures(EKGlobe3DScene* scene);
    ~EKGlobeFeatures();
    EKGlobeFeatures(const EKGlobeFeatures&) = delete;
    EKGlobeFeatures& operator=(const EKGlobeFeatures&) = delete;

    // Captures the camera for the frame's steps (device null: nothing is drawn).
    void BeginFrame(EKGraphicsDevice* device);
    void EndFrame();
    void DrawFeatureLayers();
    void DrawMemoryLayer();
    // The scene's renderer list (its screen caption among them).
    void DrawSceneRenderers();
    void DrawScreenItems();
    void DrawHud();
    void DrawStatusBar();
    void DrawScaleBar();

    // HUD controls (their renderer, no world point), then markers and labels, lines, models,
    // polygons and the terrain (null renderer), each class nearest first. tolerance ≤ 0 means 4.
    bool HitTest(const EKPoint2i& point, EKHitTestItem& item, bool hud, bool features, bool models, bool terrain,
                 int tolerance);

    // Mouse input (widget pixels, y down). A move tells the HUD controls it enters and leaves;
    // true when a left press fell on the HUD (the press callback has fired, the compass reset the
    // heading) and must go no further.
    void OnMouseMove(const EKPoint2i& point);
    bool OnLButtonDown(const EKPoint2i& point);
    // A left release within 3 px of its press, after the window handled the release: reports
    // the feature under it and, in the editing actions when select is set and the selection is
    // not locked, selects it.
    void OnClick(const EKPoint2i& point, bool select);
    // Selects the renderer (null clears) as render selection and selected object, highlighted.
    void Select(EKRenderer* renderer);
    // Walks the drawn features as a frame does, without drawing; what was shown.
    const std::vector<EKFeaturePass::Shown>& CollectShown();

    EKFeaturePass& GetPass() { return m_Pass; }
    EKHudDrawer& GetHudDrawer() { return m_Hud; }
    EKHudControl* GetHoverControl() const { return m_pHoverControl; }
    // The context of the frame being drawn; null outside a frame.
    const EKDrawContext* GetFrameContext() const { return m_pFrame.get(); }

    // The scene lets go of pointers into a layer or its features.
    void Forget();

private:
    EKDrawContext MakeContext(EKGraphicsDevice* device) const;
    void Collect(EKDrawContext& context);
    // Framed labels are painted by the scene window's render window.
    void UsePictureWindow();

    EKGlobe3DScene* m_pScene;
    EKFeaturePass m_Pass;
    EKHudDrawer m_Hud;
    std::unique_ptr<EKDrawContext> m_pFrame;
    EKHudControl* m_pHoverControl = nullptr;
    EKFeature* m_pHoverFeature = nullptr;
};

} // namespace EKC
