/*
 * Translates the frame's later drawing steps into calls on the scene's features and interaction
 * handler. It keeps no state but the scene reference; the camera capture lives in the features
 * object, opened by the first step and closed by the last. The steps between therefore depend on
 * running inside that pair.
 */
#include "ekglobefeaturedraw.h"

#include "ekframecontext.h"
#include "ekglobe3dscene.h"
#include "ekglobefeatures.h"
#include "ekinteractionhandler.h"

namespace EKC {

EKGlobeFeatureDraw::EKGlobeFeatureDraw(EKGlobe3DScene& scene)
    : m_Scene(scene)
{
}

EKGlobeFeatureDraw::~EKGlobeFeatureDraw() = default;

void EKGlobeFeatureDraw::DrawFeatureLayers(EKFrameContext& frame)
{
    // The first step of the frame captures the camera for all the others.
    m_Scene.GetFeatures()->BeginFrame(frame.device);
    m_Scene.GetFeatures()->DrawFeatureLayers();
}

void EKGlobeFeatureDraw::DrawMemoryLayer(EKFrameContext&)
{
    m_Scene.GetFeatures()->DrawMemoryLayer();
}

void EKGlobeFeatureDraw::DrawInteraction(EKFrameContext&)
{
    // The context comes from the features' BeginFrame; when there is none, the interaction drawing
    // is skipped.
    if (const EKDrawContext* context = m_Scene.GetFeatures()->GetFrameContext())
        m_Scene.GetInteraction()->Draw(*context);
}

void EKGlobeFeatureDraw::DrawRendererList(EKFrameContext&)
{
    m_Scene.GetFeatures()->DrawSceneRenderers();
}

void EKGlobeFeatureDraw::DrawScreenItems(EKFrameContext&)
{
    m_Scene.GetFeatures()->DrawScreenItems();
}

void EKGlobeFeatureDraw::DrawHudControls(EKFrameContext&)
{
    m_Scene.GetFeatures()->DrawHud();
}

void EKGlobeFeatureDraw::DrawStatusBar(EKFrameContext&)
{
    m_Scene.GetFeatures()->DrawStatusBar();
}

void EKGlobeFeatureDraw::DrawScaleBar(EKFrameContext&)
{
    // The last step: the frame's captures end here.
    m_Scene.GetFeatures()->DrawScaleBar();
    // Has to follow the scale bar, which is still drawn within the captured frame.
    m_Scene.GetFeatures()->EndFrame();
}

} // namespace EKC
