#include "ekglobe3dscene.h"

#include "ekhudsliderbar.h"
#include "ekspherecamera.h"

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
{
    m_pSun->SetVisible(false);
    m_pLatLonGrid->SetVisible(false);
    m_pOverview->SetVisible(false);
}

EKGlobe3DScene::~EKGlobe3DScene() = default;

EKSphereCamera* EKGlobe3DScene::GetSphereCamera() const
{
    return dynamic_cast<EKSphereCamera*>(GetCamera());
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

bool EKGlobe3DScene::HitTest(const EKPoint2i&, EKHitTestItem& item, bool, bool, bool, bool, int)
{
    item.Clear();
    return false;
}

void EKGlobe3DScene::ForgetLayer(EKLayer* layer)
{
    EKHudHistoryDataBar* bar = GetHistoryDataBar();
    if (bar && bar->GetHistroyDataLayer() == layer)
        bar->SetHistroyDataLayer(nullptr);
    EK3DScene::ForgetLayer(layer);
}

} // namespace EKC
