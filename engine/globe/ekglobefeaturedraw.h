// EKGlobeFeatureDraw: the frame's steps after the globe surface: features, screen items, HUD.
#pragma once

namespace EKC {

class EKGlobe3DScene;
struct EKFrameContext;

// Called by EKGlobe3DScene::RenderFrame in this order, each step once per frame, on the GUI
// thread; every step leaves the device's view matrix as it found it.
class EKGlobeFeatureDraw
{
public:
    explicit EKGlobeFeatureDraw(EKGlobe3DScene& scene);
    ~EKGlobeFeatureDraw();
    EKGlobeFeatureDraw(const EKGlobeFeatureDraw&) = delete;
    EKGlobeFeatureDraw& operator=(const EKGlobeFeatureDraw&) = delete;

    // Feature layers from the list's tail to its head (index 0 on top).
    void DrawFeatureLayers(EKFrameContext& frame);
    void DrawMemoryLayer(EKFrameContext& frame);
    // What the mouse interaction draws: tracks, rubber bands, edit handles.
    void DrawInteraction(EKFrameContext& frame);
    // The scene's renderer list (screen caption and the like).
    void DrawRendererList(EKFrameContext& frame);
    // Markers and labels, in screen space.
    void DrawScreenItems(EKFrameContext& frame);
    void DrawHudControls(EKFrameContext& frame);
    void DrawStatusBar(EKFrameContext& frame);
    void DrawScaleBar(EKFrameContext& frame);

private:
    EKGlobe3DScene& m_Scene;
};

} // namespace EKC
