// Check states of the scene tree turned into engine visibility.
#include "widget/kvrscenedatatreewidget.h"

#include "engine/kvrengine.h"
#include "tool/kvrlayertool.h"
#include "widget/kvrqtreewidgetitem.h"
#include "widget/kvrtreeitemkinds.h"

#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "eklayer.h"
#include "ekterrain.h"

namespace KVR {

namespace {

// Turns the check boxes of the scene tree into engine visibility. A changed item enters through
// SlotItemCheckedChangedEventHandle, ApplyCheckState branches on its kind to the layer, terrain,
// folder or feature code, and the window is refreshed once at the end. Hiding a layer or folder
// leaves the visibility of its content alone, so boxes and engine states may differ while it is
// hidden. Checking something below it therefore shows the layer first and copies the boxes into
// the engine. The remaining slots set boxes on behalf of dialogs and other trees.
bool IsShownFeatureKind(int nKind)
{
    return nKind == KVRIK_MULTI_GEOMETRY || nKind == KVRIK_POINT || nKind == KVRIK_MARKER ||
           nKind == KVRIK_POLYLINE || nKind == KVRIK_POLYGON || nKind == KVRIK_MODEL ||
           nKind == KVRIK_GEOMETRY_405 || nKind == KVRIK_GEOMETRY_409;
}

// Hiding a layer is a view state: its features keep the visibility the user gave each of them,
// which is what a save writes. Showing it shows every feature, as the tree then checks them all.
void SetLayerAndFeaturesVisible(EKLayer* pLayer, bool bVisible)
{
    pLayer->SetVisible(bVisible);
    if (!bVisible)
        return;
    EKFeatureArray features;
    pLayer->GetAllFeature(features, true);
    KVRLayerTool::SetFeaturesVisible(features, true);
}

// Gives every feature and folder below pItem the visibility its own check box shows.
void ApplyItemStatesBelow(QTreeWidgetItem* pItem)
{
    for (int i = 0; i < pItem->childCount(); ++i) {
        auto* child = dynamic_cast<KVRQTreeWidgetItem*>(pItem->child(i));
        if (!child)
            continue;
        const int kind = child->GetType();
        if (kind == KVRIK_FOLDER || IsShownFeatureKind(kind)) {
            // A partly checked folder counts as visible, or its checked children could not show.
            // The state is set directly so that it stays with this object; the children have boxes
            // of their own and are visited next.
            if (auto* feature = static_cast<EKFeature*>(child->GetData()))
                feature->SetVisibleDirectly(child->checkState(0) != Qt::Unchecked);
        }
        // Runs for children of any kind, so features in nested folders are reached too.
        ApplyItemStatesBelow(child);
    }
}

// The layer item above pItem when it or a folder on the way is hidden in the engine, else null.
KVRQTreeWidgetItem* HiddenLayerItemAbove(KVRQTreeWidgetItem* pItem)
{
    // Remembers a hidden folder on the way up, because the answer is only given at the layer. For
    // a feature in a hidden folder of a visible layer, the folder sets bHidden and the layer item
    // is returned; with both visible the result is null.
    bool bHidden = false;
    for (auto* item = dynamic_cast<KVRQTreeWidgetItem*>(pItem->parent()); item;
         item = dynamic_cast<KVRQTreeWidgetItem*>(item->parent())) {
        const int kind = item->GetType();
        if (kind == KVRIK_FOLDER) {
            auto* folder = static_cast<EKFeature*>(item->GetData());
            bHidden = bHidden || (folder && !folder->IsVisible());
        } else if (IsLayerItemKind(kind)) {
            auto* layer = static_cast<EKLayer*>(item->GetData());
            // The conditional operator binds last: the whole "or" expression chooses between item
            // and null.
            return bHidden || (layer && !layer->IsVisible()) ? item : nullptr;
        }
    }
    return nullptr;
}

// Checked below a hidden layer or folder: the layer shows, and the checks now shown below it
// become the engine's states.
void ShowHiddenAncestors(KVRQTreeWidgetItem* pItem)
{
    KVRQTreeWidgetItem* layerItem = HiddenLayerItemAbove(pItem);
    if (!layerItem)
        return;
    // Only the layer's own flag is set. SetLayerAndFeaturesVisible would also show features whose
    // boxes are unchecked.
    if (auto* layer = static_cast<EKLayer*>(layerItem->GetData()))
        layer->SetVisible(true);
    // Covers the whole layer and not just the checked item. Suppose A and B are visible and their
    // layer is unchecked: both boxes clear, but the engine hides the layer alone. Checking A shows
    // the layer again, and without this step B would appear with an empty box.
    ApplyItemStatesBelow(layerItem);
}

void ApplyToFeature(KVRQTreeWidgetItem* pItem, EKFeature* pFeature, Qt::CheckState state)
{
    if (state == Qt::Unchecked) {
        if (pFeature->IsVisible())
            pFeature->SetVisible(false);
    } else if (state == Qt::Checked) {
        // Comes before the visibility test, since it may already have made this feature visible
        // from its box; the call below is then skipped.
        ShowHiddenAncestors(pItem);
        if (!pFeature->IsVisible())
            pFeature->SetVisible(true);
    }
}

// A folder hides alone, so what a save writes of its content stays the content's own; checking
// it checks everything below it.
void ApplyToFolder(KVRQTreeWidgetItem* pItem, EKFeature* pFolder, Qt::CheckState state)
{
    // A partly checked folder matches neither branch and keeps its engine state.
    if (state == Qt::Unchecked) {
        pFolder->SetVisibleDirectly(false);
    } else if (state == Qt::Checked) {
        ShowHiddenAncestors(pItem);
        pFolder->SetVisible(true);
    }
}

} // namespace

void KVRSceneDataTreeWidget::SlotItemCheckedChangedEventHandle(QTreeWidgetItem* pItem)
{
    // The base class has already carried the change to descendants and ancestors.
    auto* item = dynamic_cast<KVRQTreeWidgetItem*>(pItem);
    if (!item)
        return;
    ApplyCheckState(item);
    // One redraw for the whole change, after every affected object has its new state.
    if (m_pEngine && m_pEngine->window)
        m_pEngine->window->Refresh();
}

// The kind has to be tested before the data is cast, because layers, terrains, folders and
// features share the same untyped pointer. Kinds that match no branch are ignored.
void KVRSceneDataTreeWidget::ApplyCheckState(KVRQTreeWidgetItem* pItem)
{
    const int kind = pItem->GetType();
    const Qt::CheckState state = pItem->checkState(0);
    if (kind == KVRIK_SCENE_ROOT) {
        for (int i = 0; i < pItem->childCount(); ++i) {
            KVRQTreeWidgetItem* child = pItem->child(i);
            // My places is itself a layer item, while the other two roots hold no layer of their
            // own and pass the state to their children.
            if (child == m_pMyPlaceItem)
                SetLayerItemVisible(child, child->checkState(0) != Qt::Unchecked);
            else if (child == m_pLayerRootItem)
                SetLayerRootVisible(child);
            else if (child == m_pTerrainRootItem)
                SetTerrainRootVisible(child);
        }
    } else if (kind == KVRIK_LAYER_ROOT) {
        SetLayerRootVisible(pItem);
    } else if (kind == KVRIK_TERRAIN_ROOT) {
        SetTerrainRootVisible(pItem);
    } else if (IsLayerItemKind(kind)) {
        SetLayerItemVisible(pItem, state != Qt::Unchecked);
    } else if (IsTerrainItemKind(kind)) {
        auto* terrain = static_cast<EKTerrain*>(pItem->GetData());
        // A partial state says neither shown nor hidden, so the terrain stays as it is.
        if (terrain && state != Qt::PartiallyChecked)
            terrain->SetVisible(state == Qt::Checked);
    } else if (kind == KVRIK_FOLDER) {
        if (auto* folder = static_cast<EKFeature*>(pItem->GetData()))
            ApplyToFolder(pItem, folder, state);
    } else if (IsShownFeatureKind(kind)) {
        if (auto* feature = static_cast<EKFeature*>(pItem->GetData()))
            ApplyToFeature(pItem, feature, state);
    }
}

void KVRSceneDataTreeWidget::SetLayerRootVisible(KVRQTreeWidgetItem* pItem)
{
    const bool bVisible = pItem->checkState(0) != Qt::Unchecked;
    for (int i = 0; i < pItem->childCount(); ++i) {
        KVRQTreeWidgetItem* child = pItem->child(i);
        // Each direct child's data is read as a layer without looking at its kind, so nothing but
        // layer items may carry data directly below this root.
        if (auto* layer = child ? static_cast<EKLayer*>(child->GetData()) : nullptr)
            SetLayerAndFeaturesVisible(layer, bVisible);
    }
}

void KVRSceneDataTreeWidget::SetTerrainRootVisible(KVRQTreeWidgetItem* pItem)
{
    const bool bVisible = pItem->checkState(0) == Qt::Checked;
    for (int i = 0; i < pItem->childCount(); ++i) {
        KVRQTreeWidgetItem* child = pItem->child(i);
        // The same rule holds here: data directly below the terrain root has to be an EKTerrain.
        if (auto* terrain = child ? static_cast<EKTerrain*>(child->GetData()) : nullptr)
            terrain->SetVisible(bVisible);
    }
}

void KVRSceneDataTreeWidget::SetLayerItemVisible(KVRQTreeWidgetItem* pItem, bool bVisible)
{
    if (auto* layer = static_cast<EKLayer*>(pItem->GetData()))
        SetLayerAndFeaturesVisible(layer, bVisible);
}

void KVRSceneDataTreeWidget::SlotSetItemCheckState(bool bChecked)
{
    // GetCurrentItem falls back to the my-places item, so with nothing selected that item's box
    // changes.
    GetCurrentItem()->setCheckState(0, bChecked ? Qt::Checked : Qt::Unchecked);
}

void KVRSceneDataTreeWidget::SlotCurrentItemState(Qt::CheckState state)
{
    GetCurrentItem()->setCheckState(0, state);
}

void KVRSceneDataTreeWidget::SlotTreeItemSynByItemCheckedChanged(QTreeWidgetItem* pItem)
{
    auto* item = dynamic_cast<KVRQTreeWidgetItem*>(pItem);
    // The item may come from another tree and is matched by its data pointer. Without data there
    // is nothing to match, and a null search could hit an unrelated item that has none.
    if (!item || !item->GetData())
        return;
    if (KVRQTreeWidgetItem* own = GetItemByData(item->GetData(), m_pSceneRootItem))
        own->setCheckState(0, item->checkState(0));
}

void KVRSceneDataTreeWidget::SlotSetItemByFeatureArray(QMap<EKFeature*, bool> featureStates)
{
    for (auto it = featureStates.cbegin(); it != featureStates.cend(); ++it) {
        EKFeature* feature = it.key();
        if (!feature)
            continue;
        // The engine state is set before the item lookup, so a feature without a tree item still
        // changes.
        feature->SetVisible(it.value());
        if (KVRQTreeWidgetItem* item = SlotGetItemByFeature(feature))
            item->setCheckState(0, it.value() ? Qt::Checked : Qt::Unchecked);
    }
    // One layer is saved per call, that of the lowest key in the map, so the features passed in
    // should belong to a single layer.
    EKFeature* first = featureStates.isEmpty() ? nullptr : featureStates.firstKey();
    if (first && first->GetLayer() && m_pLayerTool)
        m_pLayerTool->SaveLayer(first->GetLayer());
}

} // namespace KVR
