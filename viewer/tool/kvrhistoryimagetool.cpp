/*
 * Opening shows the scene's history bar and ties it to the imagery layer; closing undoes this.
 * Both objects are remembered between the two calls but never deleted here.
 */
#include "tool/kvrhistoryimagetool.h"

#include "engine/kvrengine.h"
#include "tool/kvrmapsourcefolder.h"
#include "widget/kvrscenedatatreewidget.h"

#include "ekglobe3dscene.h"
#include "ekhudsliderbar.h"
#include "eklayer.h"
#include "eklayers.h"

namespace KVR {

KVRHistoryImageTool::KVRHistoryImageTool(KVREngine* pEngine, KVRSceneDataTreeWidget* pTree, QWidget*)
    : m_pEngine(pEngine)
    , m_pTree(pTree)
{
}

EKC::EKLayer* KVRHistoryImageTool::FindImageryLayer() const
{
    return m_pEngine->scene->GetLayers()->FindGeLayer();
}

bool KVRHistoryImageTool::OpenHistoryImage()
{
    // If either the bar or the layer was hidden in the meantime, the whole set-up runs again.
    if (m_pBar && m_pBar->IsVisible() && m_pLayer && m_pLayer->IsVisible())
        return true;
    EKC::EKHudHistoryDataBar* bar = m_pEngine && m_pEngine->scene ? m_pEngine->scene->GetHistoryDataBar() : nullptr;
    if (!bar)
        return false;
    m_pBar = bar;
    bar->SetVisible(true);

    EKC::EKLayer* layer = FindImageryLayer();
    if (!layer && m_pTree) {
        m_pTree->SlotAddDataToLayer({GetMapSourceFolder() + QStringLiteral("谷歌地图/谷歌影像.zrc")});
        layer = FindImageryLayer();
    }
    // The bar stays visible without a layer. While m_pLayer is null the check at the top fails, so
    // the next call searches again.
    if (!layer)
        return true;
    layer->SetVisible(true);
    layer->SetHistroyDataUsed(true);
    bar->SetHistroyDataLayer(layer);
    m_pLayer = layer;
    return true;
}

void KVRHistoryImageTool::CloseHistoryImage()
{
    if (m_pLayer)
        m_pLayer->SetHistroyDataUsed(false);
    if (m_pBar && m_pBar->IsVisible()) {
        m_pBar->SetVisible(false);
        m_pBar->SetHistroyDataLayer(nullptr);
    }
    m_pLayer = nullptr;
    m_pBar = nullptr;
}

} // namespace KVR
