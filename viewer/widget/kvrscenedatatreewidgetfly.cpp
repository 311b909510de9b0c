// Flying the camera to what a layer or terrain item stands for.
#include "widget/kvrscenedatatreewidget.h"

#include "engine/kvrengine.h"
#include "widget/kvrqtreewidgetitem.h"
#include "widget/kvrtreeitemkinds.h"

#include "eklayer.h"
#include "ekpagelodfeaturelayer.h"

namespace KVR {

void KVRSceneDataTreeWidget::FlyToLayerItem(KVRQTreeWidgetItem* pItem)
{
    if (!m_pEngine || !pItem || !pItem->GetData())
        return;
    const int kind = pItem->GetType();
    if (IsTerrainItemKind(kind)) {
        m_pEngine->FlyToTerrain(static_cast<EKTerrain*>(pItem->GetData()));
        PostRecord(QStringLiteral("0186"), QString());
        return;
    }
    auto* layer = static_cast<EKLayer*>(pItem->GetData());
    auto* pageLayer = kind == KVRIK_MODEL_LAYER ? dynamic_cast<EKC::EKPageLODFeatureLayer*>(layer) : nullptr;
    // A model layer without its model has no position to aim at: its bounds serve.
    if (pageLayer && pageLayer->GetFeaturePageLOD())
        m_pEngine->FlyToPageLODLayer(pageLayer);
    else
        m_pEngine->SlotFlyToLayer(layer);
    PostRecord(QStringLiteral("0185"), QString());
}

} // namespace KVR
