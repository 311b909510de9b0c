#include "ekglobe3dscene.h"

#include "ekglobefeatures.h"
#include "ekglobefeaturedraw.h"
#include "ekglobesky.h"
#include "ekglobetiles.h"
#include "ekhudsliderbar.h"
#include "eklayers.h"
#include "ekpageloddraw.h"
#include "ekspherecamera.h"
#include "ekterrains.h"

namespace EKC {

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
    , m_pRulerDistance(new EKRulerDistance)
    , m_pRulerArea(new EKRulerArea)
    , m_pFeatures(new EKGlobeFeatures(this))
    , m_pSky(new EKGlobeSky)
    , m_pTiles(new EKGlobeTiles(GetLayers(), GetTerrains(), &m_RenderArgs))
    , m_pPageLOD(new EKPageLODDraw(GetLayers()))
    , m_pFeatureDraw(new EKGlobeFeatureDraw(*this))
{
    m_pSun->SetVisible(false);
    m_pLatLonGrid->SetVisible(false);
    m_pOverview->SetVisible(false);
    // A history layer switching dates drops its loaded tiles.
    GetHooks().reloadTiles = [this](EKLayer* layer) { ReloadLayerTiles(layer); };
}

EKGlobe3DScene::~EKGlobe3DScene()
{
    // The lists go in the base's destructor; the tiles must not hear of them any more.
    GetHooks().reloadTiles = nullptr;
    m_pTiles.reset();
    m_pPageLOD.reset();
}

EKSphereCamera* EKGlobe3DScene::GetSphereCamera() const
{
    return dynamic_cast<EKSphereCamera*>(GetCamera());
}

EKMeasureTool* EKGlobe3DScene::GetMeasureTool(EKEAction) const
{
    // No measuring tool is built into the scene yet.
    return nullptr;
}

EKHudHistoryDataBar* EKGlobe3DScene::GetHistoryDataBar()
{
    EKHudControlList* list = GetHudControlList();
    for (int i = 0; i < list->GetCount(); ++i) {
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
    if (m_pTiles)
        m_pTiles->Forget(layer);
    if (m_pPageLOD)
        m_pPageLOD->Forget(layer);
    m_pFeatures->Forget();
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
    m_pFeatures->Forget();
    EK3DScene::ForgetFeatures(layer, features);
}

} // namespace EKC
