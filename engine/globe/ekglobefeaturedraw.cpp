#include "ekglobefeaturedraw.h"

#include "ekframecontext.h"
#include "ekglobe3dscene.h"

namespace EKC {

EKGlobeFeatureDraw::EKGlobeFeatureDraw(EKGlobe3DScene& scene)
    : m_Scene(scene)
{
}

EKGlobeFeatureDraw::~EKGlobeFeatureDraw() = default;

void EKGlobeFeatureDraw::DrawFeatureLayers(EKFrameContext&)
{
}

void EKGlobeFeatureDraw::DrawMemoryLayer(EKFrameContext&)
{
}

void EKGlobeFeatureDraw::DrawRendererList(EKFrameContext&)
{
}

void EKGlobeFeatureDraw::DrawScreenItems(EKFrameContext&)
{
}

void EKGlobeFeatureDraw::DrawHudControls(EKFrameContext&)
{
}

void EKGlobeFeatureDraw::DrawStatusBar(EKFrameContext&)
{
}

void EKGlobeFeatureDraw::DrawScaleBar(EKFrameContext&)
{
}

} // namespace EKC
