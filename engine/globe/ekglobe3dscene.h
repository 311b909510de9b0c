// EKGlobe3DScene: the globe scene with its built-in renderers, HUD controls and rulers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "ek3dscene.h"
#include "ekeaction.h"
#include "ekhittestitem.h"
#include "ekpoint.h"
#include "ekrulerarea.h"
#include "ekrulerdistance.h"
#include "ekrulerheight.h"
#include "ekscenehud.h"
#include "ekscenerenderers.h"

namespace EKC {

class EK3DAnalysis;
class EKGlobeFeatures;
class EKGlobeFeatureDraw;
class EKGlobeSky;
class EKGlobeTiles;
class EKHudHistoryDataBar;
class EKInteractionHandler;
class EKLineOfSightAnalysis;
class EKMeasureTool;
class EKModelFileLoader;
class EKPageLODDraw;
class EKSphereCamera;
class EKTerrain;
class EKViewEnvelopeAnalysis;
class EKViewshedAnalysis;
struct EKFrameContext;

// Built-ins start shown (atmosphere, stars, status bar, control panel, scale bar) or hidden (sun,
// longitude/latitude grid, overview map); the status bar writes positions in mode 2.
class EKGlobe3DScene : public EK3DScene
{
public:
    explicit EKGlobe3DScene(EK3DWindow* window);
    ~EKGlobe3DScene() override;

    EKAtmosphere* GetAtmosphere() const { return m_pAtmosphere.get(); }
    EKSunRenderer* GetSunRenderer() const { return m_pSun.get(); }
    EKStarsRenderer* GetStarsRenderer() const { return m_pStars.get(); }
    EKLatLonGridRenderer* GetLatLonGrid() const { return m_pLatLonGrid.get(); }
    EKControlPanel* GetControlPanel() const { return m_pControlPanel.get(); }
    EKOverviewControl* GetOverviewControl() const { return m_pOverview.get(); }
    EKScalerControl* GetScalerControl() const { return m_pScaler.get(); }
    EKStatusBar* GetStatusBar() const { return m_pStatusBar.get(); }
    EKRulerDistance* GetRulerDistance() const { return m_pRulerDistance.get(); }
    EKRulerArea* GetRulerArea() const { return m_pRulerArea.get(); }
    EKSphereCamera* GetSphereCamera() const;
    // The measurement or analysis that takes the clicks of the action (2, 3, 4 the rulers; 13,
    // 14, 15 viewshed, view envelope, line of sight); null for other actions.
    EKMeasureTool* GetMeasureTool(EKEAction action) const;

    // ---- measuring and analysis ----
    EKRulerHeight* GetRulerHeight() const { return m_pRulerHeight.get(); }
    EK3DAnalysis* Get3DAnalysis() const { return m_p3DAnalysis.get(); }
    EKViewshedAnalysis* GetViewshedAnalysis() const { return m_pViewshed.get(); }
    EKViewEnvelopeAnalysis* GetViewEnvelopeAnalysis() const { return m_pViewEnvelope.get(); }
    EKLineOfSightAnalysis* GetLineOfSightAnalysis() const { return m_pLineOfSight.get(); }
    // Removes the viewshed, envelope and line-of-sight drawings; rulers keep theirs.
    void ClearAnalysis();

    // The history-data bar added to the HUD list under the name "EKHistoryDataConrol"; null
    // when none was added.
    EKHudHistoryDataBar* GetHistoryDataBar();

    // Delete the last tracked geometry of that kind (the one the track callback was given).
    void ClearLastTrackRect();
    void ClearLastTrackPolygon();
    void ClearLastTrackPolyline();
    // What the mouse does in the window's actions.
    EKInteractionHandler* GetInteraction() const { return m_pInteraction.get(); }

    // What lies under a widget pixel: the switches take HUD controls, feature renderers, models
    // and the terrain into account; tolerance in pixels (≤ 0: 4). False for the sky.
    bool HitTest(const EKPoint2i& point, EKHitTestItem& item, bool hud, bool features, bool models, bool terrain,
                 int tolerance);
    // Features, HUD, status and scale bar drawing, picking and mouse handling.
    EKGlobeFeatures* GetFeatures() const { return m_pFeatures.get(); }

    void ForgetLayer(EKLayer* layer) override;
    void ForgetFeatures(EKLayer* layer, const EKFeatureArray& features) override;
    void ForgetTerrain(EKTerrain* terrain) override;
    void AttachViewport(EKViewport* viewport) override;
    bool NeedsFrame() const override;

    // One frame of the viewport, in drawing order (see the source); the camera's render
    // callback calls it between the viewport's BeginFrame and EndFrame, before the swap.
    void RenderFrame(EKViewport* viewport);
    // Tests read the back buffer here: called at the end of every frame, before the swap.
    void SetFrameDrawnFunc(std::function<void(EKViewport*)> func) { m_FrameDrawn = std::move(func); }

    // The tiled globe surface: imagery, terrain and their loader.
    EKGlobeTiles* GetGlobeTiles() const { return m_pTiles.get(); }
    // The page-LOD layers' walk, their node loader and picking.
    EKPageLODDraw* GetPageLODDraw() const { return m_pPageLOD.get(); }
    // The reads of models that only name a file.
    EKModelFileLoader* GetModelFileLoader() const { return m_pModelFiles.get(); }
    // No tile or model job is queued or running and no result waits for the GUI thread.
    bool IsLoaderIdle() const;
    // Progress of OutputHighPic in percent.
    typedef void (*HighPicProgressFunc)(int64_t context, int percent);
    // Renders the current view once off screen at width x height, with the view's tiles loaded
    // first (up to 20 s), and writes it as png, jpg/jpeg or bmp by the path's extension. False,
    // with nothing written, when a step fails or a side exceeds the device's frame-buffer limit.
    // viewport null means the scene's own; the flag and the last value are not used.
    bool OutputHighPic(EKViewport* viewport, bool, int width, int height, const EKString& path,
                       HighPicProgressFunc progress, int64_t context, int);
    // Drops the layer's (or terrain's) tiles from every cache and fetches them again.
    void ReloadLayerTiles(EKLayer* layer);
    void ReloadLayerTiles(EKTerrain* terrain);

private:
    // Rulers and analyses, over the features (EKGlobe3DScene's measuring source).
    void DrawMeasureTools(EKFrameContext& frame);

    std::unique_ptr<EKAtmosphere> m_pAtmosphere;
    std::unique_ptr<EKSunRenderer> m_pSun;
    std::unique_ptr<EKStarsRenderer> m_pStars;
    std::unique_ptr<EKLatLonGridRenderer> m_pLatLonGrid;
    std::unique_ptr<EKControlPanel> m_pControlPanel;
    std::unique_ptr<EKOverviewControl> m_pOverview;
    std::unique_ptr<EKScalerControl> m_pScaler;
    std::unique_ptr<EKStatusBar> m_pStatusBar;
    std::unique_ptr<EKRulerDistance> m_pRulerDistance;
    std::unique_ptr<EKRulerArea> m_pRulerArea;
    std::unique_ptr<EKRulerHeight> m_pRulerHeight;
    std::unique_ptr<EK3DAnalysis> m_p3DAnalysis;
    std::unique_ptr<EKViewshedAnalysis> m_pViewshed;
    std::unique_ptr<EKViewEnvelopeAnalysis> m_pViewEnvelope;
    std::unique_ptr<EKLineOfSightAnalysis> m_pLineOfSight;
    // The terrain version the measuring drawings were placed on.
    uint64_t m_nMeasureTerrainVersion = 0;
    std::unique_ptr<EKGlobeFeatures> m_pFeatures;
    std::unique_ptr<EKGlobeSky> m_pSky;
    std::unique_ptr<EKGlobeTiles> m_pTiles;
    std::unique_ptr<EKPageLODDraw> m_pPageLOD;
    std::unique_ptr<EKModelFileLoader> m_pModelFiles;
    std::unique_ptr<EKGlobeFeatureDraw> m_pFeatureDraw;
    std::unique_ptr<EKInteractionHandler> m_pInteraction;
    std::function<void(EKViewport*)> m_FrameDrawn;
};

} // namespace EKC
