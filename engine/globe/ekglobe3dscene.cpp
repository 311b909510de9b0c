/*
 * Builds the globe scene: it owns the renderers, HUD controls, rulers, analyses, loaders and mouse
 * handling, and passes them raw pointers to one another. Layers, terrains and features that go
 * away are announced through the Forget functions, which tell the holders of such pointers first
 * and the base class last. Layer code reaches the tile and page-LOD caches through hooks that live
 * in the base scene. The destructor therefore has to clear those hooks before it takes the caches
 * down.
 */
#include "ekglobe3dscene.h"

#include "ek3danalysis.h"
#include "ekglobefeatures.h"
#include "ekglobefeaturedraw.h"
#include "ekglobesky.h"
#include "ekglobetiles.h"
#include "ekhudsliderbar.h"
#include "ekinteractionhandler.h"
#include "eklayers.h"
#include "eklineofsightanalysis.h"
#include "ekmodelfileloader.h"
#include "ekpageloddraw.h"
#include "ekspherecamera.h"
#include "ekterrains.h"
#include "ekviewenvelopeanalysis.h"

namespace EKC {

// Members are built in the order the header declares them, not in the order written here. The
// line-of-sight analysis takes the raw pointer of the 3D analysis, so that one must stay declared
// before it; the rulers likewise need the base's m_RenderArgs, which exists by then.
EKGlobe3DScene::EKGlobe3DScene(EK3DWindow* window)
    : EK3DScene(window)
    , m_pAtmosphere(new EKAtmosphere)
    , m_pSun(new EKSunRenderer)
    , m_pStars(new EKStarsRenderer)
    , m_pLatLonGrid(new EKLatLonGridRenderer)
    , m_pControlPanel(new EKControlPanel)
    , m_pOverview(new EKOverviewControl)
    , m_pScaler(new EKScalerControl)
    , m_pStatusBar(new EKStatusBar)
    , m_pRulerDistance(new EKRulerDistance(m_RenderArgs.GetGGrid()))
    , m_pRulerArea(new EKRulerArea(m_RenderArgs.GetGGrid()))
    , m_pRulerHeight(new EKRulerHeight(m_RenderArgs.GetGGrid()))
    , m_p3DAnalysis(new EK3DAnalysis(m_RenderArgs.GetGGrid()))
    , m_pViewshed(new EKViewshedAnalysis(m_RenderArgs.GetGGrid()))
    , m_pViewEnvelope(new EKViewEnvelopeAnalysis(m_RenderArgs.GetGGrid()))
    , m_pLineOfSight(new EKLineOfSightAnalysis(m_p3DAnalysis.get()))
    , m_pFeatures(new EKGlobeFeatures(this))
    , m_pSky(new EKGlobeSky)
    , m_pTiles(new EKGlobeTiles(GetLayers(), GetTerrains(), &m_RenderArgs))
    , m_pPageLOD(new EKPageLODDraw(GetLayers()))
    , m_pModelFiles(new EKModelFileLoader)
    , m_pFeatureDraw(new EKGlobeFeatureDraw(*this))
    , m_pInteraction(new EKInteractionHandler(this))
{
    m_pSun->SetVisible(false);
    m_pLatLonGrid->SetVisible(false);
    m_pOverview->SetVisible(false);
    // A history layer switching dates drops its loaded tiles.
    GetHooks().reloadTiles = [this](EKLayer* layer) { ReloadLayerTiles(layer); };
    // Both hooks capture this, so they must not outlive this object; the destructor sets them to
    // null.
    GetHooks().forgetPageLOD = [this](EKLayer* layer) { m_pPageLOD->Forget(layer); };
    m_pFeatures->GetPass().SetModelFileLoader(m_pModelFiles.get());
}

EKGlobe3DScene::~EKGlobe3DScene()
{
    // The lists go in the base's destructor; the tiles must not hear of them any more.
    GetHooks().reloadTiles = nullptr;
    GetHooks().forgetPageLOD = nullptr;
    // Reset by hand, while the base's layer and terrain lists still exist: the tiles and the
    // page-LOD walk were constructed with pointers to them.
    m_pTiles.reset();
    m_pPageLOD.reset();
    // The feature pass holds the loader's raw pointer and m_pFeatures is destroyed later, after
    // this body, so the pass lets go before the loader is deleted.
    m_pFeatures->GetPass().SetModelFileLoader(nullptr);
    m_pModelFiles.reset();
}

void EKGlobe3DScene::ClearLastTrackRect()
{
    m_pInteraction->ClearLastTrack(EKInteractionOverlay::TRACK_RECT);
}

void EKGlobe3DScene::ClearLastTrackPolygon()
{
    m_pInteraction->ClearLastTrack(EKInteractionOverlay::TRACK_POLYGON);
}

void EKGlobe3DScene::ClearLastTrackPolyline()
{
    m_pInteraction->ClearLastTrack(EKInteractionOverlay::TRACK_POLYLINE);
}

EKSphereCamera* EKGlobe3DScene::GetSphereCamera() const
{
    // Null when the scene's camera is of another kind, so callers have to test the result.
    return dynamic_cast<EKSphereCamera*>(GetCamera());
}

EKHudHistoryDataBar* EKGlobe3DScene::GetHistoryDataBar()
{
    EKHudControlList* list = GetHudControlList();
    for (int i = 0; i < list->GetCount(); ++i) {
        // The cast skips controls of other types, and the name then decides between several bars;
        // the first match in list order wins.
        auto* bar = dynamic_cast<EKHudHistoryDataBar*>(list->GetAt(i));
        if (bar && bar->GetName() == "EKHistoryDataConrol")
            return bar;
    }
    return nullptr;
}

bool EKGlobe3DScene::HitTest(const EKPoint2i& point, EKHitTestItem& item, bool hud, bool features, bool models,
                             bool terrain, int tolerance)
{
    return m_pFeatures->HitTest(point, item, hud, features, models, terrain, tolerance);
}

void EKGlobe3DScene::ForgetLayer(EKLayer* layer)
{
    EKHudHistoryDataBar* bar = GetHistoryDataBar();
    if (bar && bar->GetHistroyDataLayer() == layer)
        bar->SetHistroyDataLayer(nullptr);
    // The destructor empties these three pointers early, hence the null tests here and in the two
    // functions below.
    if (m_pTiles)
        m_pTiles->Forget(layer);
    if (m_pPageLOD)
        m_pPageLOD->Forget(layer);
    if (m_pModelFiles)
        m_pModelFiles->Forget(layer);
    m_pFeatures->Forget();
    m_pInteraction->ForgetLayer(layer);
    EK3DScene::ForgetLayer(layer);
}

void EKGlobe3DScene::ForgetTerrain(EKTerrain* terrain)
{
    if (m_pTiles)
        m_pTiles->Forget(terrain);
    EK3DScene::ForgetTerrain(terrain);
}

void EKGlobe3DScene::ForgetFeatures(EKLayer* layer, const EKFeatureArray& features)
{
    // Called without arguments, so it does not depend on which features leave; the loader and the
    // interaction get the list itself.
    m_pFeatures->Forget();
    if (m_pModelFiles)
        m_pModelFiles->ForgetFeatures(features);
    m_pInteraction->ForgetFeatures(features);
    EK3DScene::ForgetFeatures(layer, features);
}

} // namespace EKC
