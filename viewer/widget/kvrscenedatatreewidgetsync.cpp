// Keeping tree items in step with features and layers changed elsewhere.
#include "widget/kvrscenedatatreewidget.h"

#include "dialog/kvrshppropertydialog.h"

#include "engine/kvrengine.h"
#include "model/kvrtreewidgetmodel.h"
#include "tool/kvrlayertool.h"
#include "widget/kvrqtreewidgetitem.h"

#include "ekfeature.h"
#include "ekglobe3dscene.h"
#include "eklayer.h"
#include "ekmemorylayer.h"

namespace KVR {

// A null feature, a feature without a layer and a layer without an item all give null.
KVRQTreeWidgetItem* KVRSceneDataTreeWidget::GetFeatureContainer(EKFeature* pFeature) const
{
    EKLayer* layer = pFeature ? pFeature->GetLayer() : nullptr;
    return layer ? GetItemByLayer(layer) : nullptr;
}

void KVRSceneDataTreeWidget::SlotSetCurItem(KVRQTreeWidgetItem* pItem)
{
    setCurrentItem(pItem);
}

KVRQTreeWidgetItem* KVRSceneDataTreeWidget::SlotGetItemByFeature(EKFeature* pFeature)
{
    // The search starts at the item of the feature's own layer, so the rest of the tree is not
    // walked.
    return GetItemByData(pFeature, GetFeatureContainer(pFeature));
}

void KVRSceneDataTreeWidget::SlotSetCurrentItemByFeature(EKC::EKFeature* pFeature)
{
    KVRQTreeWidgetItem* item = SlotGetItemByFeature(pFeature);
    if (!item) {
        // With no item for the feature the old one is deselected as current, so the tree does not
        // point at something else.
        setCurrentItem(nullptr);
        return;
    }
    setCurrentItem(item);
    // The check box is taken from the feature, because its visibility may have been changed
    // outside the tree.
    item->setCheckState(0, pFeature->IsVisible() ? Qt::Checked : Qt::Unchecked);
}

// Makes the layer's item current, enables or disables it and copies the layer's visibility into
// its check box. A layer without an item changes nothing.
void KVRSceneDataTreeWidget::SlotSetCurrentItemByLayer(EKLayer* pLayer, bool bEnable)
{
    KVRQTreeWidgetItem* item = GetItemByLayer(pLayer);
    if (!item)
        return;
    setCurrentItem(item);
    item->SetEnabled(bEnable);
    item->setCheckState(0, pLayer->IsVisible() ? Qt::Checked : Qt::Unchecked);
}

void KVRSceneDataTreeWidget::SlotDeleteItemByFeature(EKC::EKFeature* pFeature)
{
    EKLayer* layer = pFeature ? pFeature->GetLayer() : nullptr;
    if (!layer)
        return;
    // My places has its own root beside the layer root, so the layer decides which branch is
    // searched.
    QTreeWidgetItem* start = layer == m_pMyPlaceLayer ? m_pMyPlaceItem : m_pLayerRootItem;
    if (KVRQTreeWidgetItem* item = GetItemByData(pFeature, start))
        m_pTreeWidgetModel->DeleteItemData(item, true);
}

// Differs from the slot above in where it searches: below the item of the feature's layer instead
// of a whole root.
void KVRSceneDataTreeWidget::SlotDelCurrentItemByFeature(EKFeature* pFeature)
{
    if (KVRQTreeWidgetItem* item = SlotGetItemByFeature(pFeature))
        m_pTreeWidgetModel->DeleteItemData(item, true);
}

// Deletes the items of many features and then saves the layer once. The first feature names the
// layer for the whole array, and the call ends early if that feature is null or the layer has no
// item.
void KVRSceneDataTreeWidget::SlotDelItemByFeatureArray(EKFeatureArray features)
{
    if (features.GetSize() == 0 || !features[0])
        return;
    // Read before the loop, so the save at the end needs no access to features whose items have
    // been deleted.
    EKLayer* layer = features[0]->GetLayer();
    KVRQTreeWidgetItem* layerItem = GetItemByLayer(layer);
    if (!layerItem)
        return;
    for (int i = 0; i < features.GetSize(); ++i) {
        // Features without an item below this layer are skipped, the rest are still deleted.
        if (KVRQTreeWidgetItem* item = GetItemByData(features[i], layerItem))
            m_pTreeWidgetModel->DeleteItemData(item, false);
    }
    if (m_pLayerTool)
        m_pLayerTool->SaveLayer(layer);
}

void KVRSceneDataTreeWidget::SlotSetSelectFeature(EKC::EKFeature* pFeature)
{
    if (pFeature && m_pShpPropertyDialog)
        m_pShpPropertyDialog->SelectRowByFeature(pFeature);
}

// Passes the feature to the model and then announces it. Features of the memory layer are ignored
// and leave the present highlight alone; null is passed on to both.
void KVRSceneDataTreeWidget::SlotSetCurrentFeatureHighLight(EKC::EKFeature* pFeature)
{
    EKLayer* memoryLayer = m_pEngine && m_pEngine->scene ? m_pEngine->scene->GetMemoryLayer() : nullptr;
    if (pFeature && memoryLayer && pFeature->GetLayer() == memoryLayer)
        return;
    m_pTreeWidgetModel->SetHighLightFeature(pFeature);
    emit SignalUpdateHighLightFeature(pFeature);
}

void KVRSceneDataTreeWidget::SlotCloudLayerNodeChanged(int nLoginState, QString strUserName)
{
    // In these two states the caption carries the user name: for "abc" it reads 我的地标(abc). Any
    // other state restores the plain caption and leaves the destination layer unchanged.
    if (nLoginState == 1 || nLoginState == 2) {
        m_pMyPlaceItem->setText(0, QStringLiteral("我的地标(") + strUserName + QStringLiteral(")"));
        if (m_pEngine && m_pEngine->scene)
            m_pEngine->scene->SetDestLayerFeatureAdd(m_pMyPlaceLayer);
    } else {
        m_pMyPlaceItem->setText(0, QStringLiteral("我的地标"));
    }
}

} // namespace KVR
