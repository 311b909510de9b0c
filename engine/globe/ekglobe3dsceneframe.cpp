// EKGlobe3DScene's frame: the one place that fixes what is drawn in which order.
#include "ekglobe3dscene.h"

#include "ek3dwindow.h"
#include "ekanimationpages.h"
#include "ekdeviceclock.h"
#include "ekframecontext.h"
#include "ekglobefeaturedraw.h"
#include "ekglobesky.h"
#include "ekglobetiles.h"
#include "ekpageloddraw.h"
#include "ekgraphicsdevice.h"
#include "ekmodelfileloader.h"
#include "ekspherecamera.h"
#include "ekviewport.h"

namespace EKC {

namespace {

// Buffer bits of ClearFrameBuffer.
const uint32_t kClearColour = 1;
// The values are bits to be combined: colour and depth together give 1 | 2 = 3.
const uint32_t kClearDepth = 2;

// The context is the scene pointer that AttachViewport cast to an integer; it must be the same
// type on both sides, as nothing checks the cast back.
unsigned char RenderCallback(uint64_t context, EKCamera*, EKViewport* viewport, unsigned char)
{
    reinterpret_cast<EKGlobe3DScene*>(context)->RenderFrame(viewport);
    return 1;
}

} // namespace

void EKGlobe3DScene::AttachViewport(EKViewport* viewport)
{
    // Read before the base call, so it tells whether the scene had a viewport before this one.
    // Only then does the camera get the callback; a viewport attached later is not hooked up here.
    const bool first = !m_pViewport;
    EK3DScene::AttachViewport(viewport);
    if (first && viewport && viewport->GetCamera())
        viewport->GetCamera()->SetRenderFunc(&RenderCallback, reinterpret_cast<uint64_t>(this));
}

bool EKGlobe3DScene::NeedsFrame() const
{
    // Results that wait are taken in by RenderFrame alone, so a finished load has to ask for a
    // frame even if nothing else has changed. Without this, loaded tiles or models would stay
    // unseen until the next unrelated redraw.
    return m_pTiles->HasResults() || m_pPageLOD->HasResults() || m_pModelFiles->HasResults() || m_pTiles->ContoursChanged() || EK3DScene::NeedsFrame();
}

void EKGlobe3DScene::RenderFrame(EKViewport* viewport)
{
    EKGraphicsDevice* device = m_pWindow ? m_pWindow->GetGraphicsDevice() : nullptr;
    auto* camera = viewport ? dynamic_cast<EKSphereCamera*>(viewport->GetCamera()) : nullptr;
    // Without a device or a sphere camera nothing is drawn or cleared, and waiting results stay
    // with their loaders.
    if (!device || !camera)
        return;
    EKFrameContext frame;
    frame.device = device;
    frame.viewport = viewport;
    frame.camera = camera;
    frame.args = &m_RenderArgs;
    frame.now = (double)EKDeviceClock::GetMillisecond();

    // Loaded tiles reach the GPU first, so this frame can draw them.
    if (m_pTiles->DrainResults(frame))
        Refresh();
    if (m_pPageLOD->DrainResults())
        Refresh();
    if (m_pModelFiles->DrainResults())
        Refresh();
    // The flight moves the camera, so it has to advance before the projection and view matrices
    // are read below; otherwise the device would draw with the previous position.
    camera->UpdateFlight();
    // Animation pages advance with the scene's own viewport only, so that drawing another viewport
    // does not step them a second time.
    if (viewport == m_pViewport)
        GetAnimationPages()->Update(*camera);
    device->SetViewport(viewport);
    device->SetProjectionMatrix(camera->GetProjectionMatrix());
    device->SetViewMatrix(camera->GetViewMatrix());
    frame.relative.Begin(device, *camera);
    const unsigned char smooth = m_RenderArgs.IsAntialiasing() ? 1 : 0;
    device->EnableFSAA(smooth);
    device->SetLineSmoothEnable(smooth);
    // Less-or-equal goes with the clear depth of 1.0: fragments at the far limit still pass, and a
    // later draw at equal depth replaces an earlier one.
    device->SetDepthBufferParams(1, 1, CMPF_LESS_EQUAL);
    device->ClearFrameBuffer(kClearColour | kClearDepth, EKColor3(0.0f, 0.0f, 0.0f, 1.0f), 1.0, 0);

    if (m_pStars->IsVisible())
        m_pSky->DrawStars(frame);
    if (m_pAtmosphere->IsVisible())
        m_pSky->DrawAtmosphere(frame);
    m_pTiles->Draw(frame);
    m_pPageLOD->Draw(frame);
    if (m_pLatLonGrid->IsVisible())
        m_pSky->DrawLatLonGrid(frame);

    // DrawFeatureLayers has to come first and DrawScaleBar last, because they open and close the
    // captured frame state that the steps between them use. DrawMeasureTools works from a context
    // of its own.
    m_pFeatureDraw->DrawFeatureLayers(frame); // feature layers, tail to head
    m_pFeatureDraw->DrawMemoryLayer(frame);   // memory layer
    m_pFeatureDraw->DrawInteraction(frame);   // tracks, rubber bands, edit handles
    DrawMeasureTools(frame);                  // rulers and analyses: ekglobe3dscenemeasure.cpp
    m_pFeatureDraw->DrawRendererList(frame);  // scene renderer list
    m_pFeatureDraw->DrawScreenItems(frame);   // markers and labels in screen space
    m_pFeatureDraw->DrawHudControls(frame);   // HUD controls
    m_pFeatureDraw->DrawStatusBar(frame);     // status bar
    m_pFeatureDraw->DrawScaleBar(frame);      // scale bar

    if (m_FrameDrawn)
        m_FrameDrawn(viewport);
}

bool EKGlobe3DScene::IsLoaderIdle() const
{
    // All three loaders must be idle, so one pending model keeps this false even when the tiles
    // are complete.
    return m_pTiles->IsLoaderIdle() && m_pPageLOD->IsLoaderIdle() && m_pModelFiles->IsIdle();
}

void EKGlobe3DScene::ReloadLayerTiles(EKLayer* layer)
{
    m_pTiles->Reload(layer);
    Refresh();
}

void EKGlobe3DScene::ReloadLayerTiles(EKTerrain* terrain)
{
    m_pTiles->Reload(terrain);
    Refresh();
}

} // namespace EKC
