// Clicks, double clicks, the selection rule and the right-click menu of the scene tree.
#include "widget/kvrscenedatatreewidget.h"

#include <QCursor>
#include <QMenu>

#include "dialog/kvrprompt.h"
#include "engine/kvrengine.h"
#include "model/kvrtreewidgetmodel.h"
#include "widget/kvrqtreewidgetitem.h"
#include "widget/kvrscenetreecontextmenu.h"
#include "widget/kvrtreeitemkinds.h"

#include "ekfeature.h"
#include "ekglobe3dscene.h"
#include "eklayer.h"
#include "ekterrain.h"

namespace KVR {

namespace {

// Features a click highlights and a double click flies to.
bool IsPickedFeatureKind(int nKind)
{
    return nKind == KVRIK_MULTI_GEOMETRY || nKind == KVRIK_POINT || nKind == KVRIK_MARKER ||
           nKind == KVRIK_POLYLINE || nKind == KVRIK_POLYGON || nKind == KVRIK_MODEL ||
           nKind == KVRIK_GEOMETRY_405 || nKind == KVRIK_GEOMETRY_409;
}

} // namespace

// A click on a feature highlights it. Features, feature layers and folders also decide which layer
// receives newly added features; clicks on other kinds change neither.
void KVRSceneDataTreeWidget::SlotItemClickedEventHandle(QTreeWidgetItem* pItem, int)
{
    auto* item = dynamic_cast<KVRQTreeWidgetItem*>(pItem);
    if (!item)
        return;
    const int kind = item->GetType();
    // The kind is tested before the cast, because the item data is an untyped pointer and may be a
    // layer or a terrain.
    if (IsPickedFeatureKind(kind))
        SlotSetCurrentFeatureHighLight(static_cast<EKFeature*>(item->GetData()));
    if (IsPickedFeatureKind(kind) || kind == KVRIK_FEATURE_LAYER || kind == KVRIK_FOLDER)
        SetDestLayerByItem(item);
}

// Walks up from the item and lets the first one that is not a folder decide. For a folder inside a
// folder of a layer, two steps are skipped and the layer item supplies its layer; a marker
// supplies the layer of its own feature at once.
void KVRSceneDataTreeWidget::SetDestLayerByItem(QTreeWidgetItem* pItem)
{
    EKLayer* layer = nullptr;
    for (QTreeWidgetItem* walk = pItem; walk; walk = walk->parent()) {
        auto* item = dynamic_cast<KVRQTreeWidgetItem*>(walk);
        if (!item)
            return;
        if (item->GetType() == KVRIK_FOLDER)
            continue;
        if (item->GetType() == KVRIK_FEATURE_LAYER) {
            layer = static_cast<EKLayer*>(item->GetData());
        } else if (auto* feature = static_cast<EKFeature*>(item->GetData())) {
            layer = feature->GetLayer();
        }
        break;
    }
    // If no layer was found, the previous destination stays in force.
    if (layer && m_pEngine && m_pEngine->scene)
        m_pEngine->scene->SetDestLayerFeatureAdd(layer);
}

void KVRSceneDataTreeWidget::SlotDoubleClickedEventHandle(QTreeWidgetItem* pItem, int)
{
    auto* item = dynamic_cast<KVRQTreeWidgetItem*>(pItem);
    if (!item || item == m_pMyPlaceItem)
        return;
    // Layers, terrains and data layers share one way to fly, features have another; folders match
    // neither test and are ignored.
    const int kind = item->GetType();
    if (IsLayerItemKind(kind) || IsTerrainItemKind(kind) || kind == KVRIK_DATA_LAYER)
        FlyToLayerItem(item);
    else if (IsPickedFeatureKind(kind))
        FlyToFeatureItem(item);
}

void KVRSceneDataTreeWidget::FlyToFeatureItem(KVRQTreeWidgetItem* pItem)
{
    if (auto* feature = static_cast<EKFeature*>(pItem->GetData())) {
        if (m_pEngine)
            m_pEngine->FlyToFeature(feature);
    }
    // The record is posted even if the item has no feature and the view did not move.
    PostRecord("0184", QString());
}

// Allows several selected items only if all are layer items. Otherwise the user is told and the
// others are deselected, so the layers among them remain selected.
void KVRSceneDataTreeWidget::SlotItemSelectionChanged()
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (selected.size() <= 1 || KVRTreeWidgetModel::AreAllLayerItems(selected))
        return;
    KVRPrompt::Information(this, QStringLiteral("注意"), QStringLiteral("仅支持图层多选！"));
    // Each setSelected(false) emits itemSelectionChanged. Still connected, the slot would run
    // again on a half-corrected selection and show the message repeatedly.
    disconnect(this, &QTreeWidget::itemSelectionChanged, this, &KVRSceneDataTreeWidget::SlotItemSelectionChanged);
    for (QTreeWidgetItem* item : selected) {
        if (!KVRTreeWidgetModel::IsLayerItem(item) || item == m_pMyPlaceItem)
            item->setSelected(false);
    }
    connect(this, &QTreeWidget::itemSelectionChanged, this, &KVRSceneDataTreeWidget::SlotItemSelectionChanged);
}

// Fills the shared menu anew on each call; it is cleared first so that entries for the previous
// item do not remain.
void KVRSceneDataTreeWidget::SlotRightMouseMenu(const QPoint& pos)
{
    QMenu* menu = m_pSceneTreeContextMenu->GetMenu();
    menu->clear();
    const int nSelected = selectedItems().size();
    if (nSelected == 1) {
        // This is the item under the mouse, which is null on empty space even while another item
        // is selected.
        auto* item = dynamic_cast<KVRQTreeWidgetItem*>(itemAt(pos));
        // Set before the menu opens, since a rename without an argument works on this member; null
        // makes it do nothing.
        m_pRenameItem = item;
        if (!item)
            return;
        m_pSceneTreeContextMenu->BuildForItem(item);
    } else if (nSelected > 1) {
        m_pSceneTreeContextMenu->AddRemoveLayerAction();
    }
    // exec needs a screen position, while pos is relative to the tree.
    if (!menu->actions().isEmpty())
        menu->exec(QCursor::pos());
}

} // namespace KVR
