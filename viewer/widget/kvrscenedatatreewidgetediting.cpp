// Editing commands on the current item: clipboard, removal, content, save as, order, rotation.
#include "widget/kvrscenedatatreewidget.h"

#include <QAction>
#include <QMessageBox>
#include <QPushButton>

#include "dialog/kvrprompt.h"
#include "engine/kvrengine.h"
#include "model/kvrtreewidgetmodel.h"
#include "tool/kvrlayertool.h"
#include "widget/kvrqtreewidgetitem.h"
#include "widget/kvrscenetreecontextmenu.h"
#include "widget/kvrtreeitemkinds.h"

#include "ekfeature.h"
#include "ekglobe3dscene.h"
#include "eklayer.h"
#include "ekspherecamera.h"

namespace KVR {

// The context menu must exist before this runs, since its actions are fetched and connected
// straight away.
void KVRSceneDataTreeWidget::ConnectEditingActions()
{
    KVRSceneTreeContextMenu* menu = m_pSceneTreeContextMenu.get();
    // Slots passed here take no arguments; Qt drops the checked flag that triggered carries.
    const auto on = [this](QAction* pAction, void (KVRSceneDataTreeWidget::*slot)()) {
        connect(pAction, &QAction::triggered, this, slot);
    };
    on(menu->GetLayerToTopAction(), &KVRSceneDataTreeWidget::SlotLayerToTop);
    on(menu->GetLayerToBottomAction(), &KVRSceneDataTreeWidget::SlotLayerToBottom);
    on(menu->GetMoveLayerUpAction(), &KVRSceneDataTreeWidget::SlotLayerMoveUp);
    on(menu->GetMoveLayerDownAction(), &KVRSceneDataTreeWidget::SlotLayerMoveDown);
    on(menu->GetTerrainToTopAction(), &KVRSceneDataTreeWidget::SlotTerrainToTop);
    on(menu->GetTerrainToBottomAction(), &KVRSceneDataTreeWidget::SlotTerrainToBottom);
    on(menu->GetMoveTerrainUpAction(), &KVRSceneDataTreeWidget::SlotTerrainMoveUp);
    on(menu->GetMoveTerrainDownAction(), &KVRSceneDataTreeWidget::SlotTerrainMoveDown);
    // The three removal actions can share one slot because the slot asks CanDelete about the item
    // instead of relying on which action was used.
    on(menu->GetRemoveLayerAction(), &KVRSceneDataTreeWidget::SlotDeleteItem);
    on(menu->GetRemoveTerrainAction(), &KVRSceneDataTreeWidget::SlotDeleteItem);
    on(menu->GetDeleteAction(), &KVRSceneDataTreeWidget::SlotDeleteItem);
    on(menu->GetDeleteContentAction(), &KVRSceneDataTreeWidget::SlotDeleteItemContent);
    // RenameTreeItem also has an overload that takes an item, so the empty qOverload picks the one
    // without arguments.
    on(menu->GetRenameAction(), qOverload<>(&KVRSceneDataTreeWidget::RenameTreeItem));
    on(menu->GetSaveAsAction(), &KVRSceneDataTreeWidget::SlotSaveAs);
    on(menu->GetSaveFolderAsAction(), &KVRSceneDataTreeWidget::SlotSaveAs);
    on(menu->GetCopyAction(), &KVRSceneDataTreeWidget::SlotCopyItem);
    on(menu->GetPasteAction(), &KVRSceneDataTreeWidget::SlotPasteItem);
    on(menu->GetCutAction(), &KVRSceneDataTreeWidget::SlotCutItem);
    on(menu->GetRotateAroundAction(), &KVRSceneDataTreeWidget::SlotRotateWithObject);
}

// Shared by copy and cut. Paste is enabled here, and without an engine nothing is copied and paste
// keeps its state.
void KVRSceneDataTreeWidget::CopyCurrentItem()
{
    if (!m_pEngine)
        return;
    m_pSceneTreeContextMenu->GetPasteAction()->setEnabled(true);
    m_pTreeWidgetModel->CopyItemData(GetCurrentItem());
}

void KVRSceneDataTreeWidget::SlotCopyItem()
{
    CopyCurrentItem();
    PostRecord("0175", QString());
}

void KVRSceneDataTreeWidget::SlotCutItem()
{
    // The copy must come before the removal, because the model reads the item that the next line
    // deletes.
    CopyCurrentItem();
    m_pTreeWidgetModel->DeleteItemData(GetCurrentItem(), true);
    PostRecord("0174", QString());
}

void KVRSceneDataTreeWidget::SlotPasteItem()
{
    m_pTreeWidgetModel->PasteItemData(GetCurrentItem());
    PostRecord("0176", QString());
}

// Several selected rows are confirmed once as a group, while a single removal works on the current
// item. A declined prompt is recorded and changes nothing.
void KVRSceneDataTreeWidget::SlotDeleteItem()
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (selected.size() > 1) {
        if (KVRPrompt::Confirm(this, QStringLiteral("注意"), QStringLiteral("确定移除选择的多个图层数据? ")) != QMessageBox::Yes) {
            PostRecord("0177", "03");
            return;
        }
        for (QTreeWidgetItem* selectedItem : selected) {
            auto* item = dynamic_cast<KVRQTreeWidgetItem*>(selectedItem);
            // CanDelete is asked for each row, so one protected row in the selection is passed
            // over and the others are still removed.
            if (item && m_pTreeWidgetModel->CanDelete(item))
                m_pTreeWidgetModel->DeleteItemData(item, true);
        }
        return;
    }
    if (KVRPrompt::Confirm(this, QStringLiteral("提示"), QStringLiteral("确定移除该数据? ")) != QMessageBox::Yes) {
        PostRecord("0177", "03");
        return;
    }
    // With nothing current the fallback is my places, which must never go.
    KVRQTreeWidgetItem* item = GetCurrentItem();
    if (m_pTreeWidgetModel->CanDelete(item))
        m_pTreeWidgetModel->DeleteItemData(item, true);
}

// Empties the current item but keeps the item itself, which may be a layer or a folder inside one.
// The children go one by one and the layer is saved once at the end.
void KVRSceneDataTreeWidget::SlotDeleteItemContent()
{
    // Only an explicit 确定 empties the layer: a closed box keeps the data.
    if (KVRPrompt::Confirm(this, QStringLiteral("提示"), QStringLiteral("确定删除当前图层中的内容?")) != QMessageBox::Yes)
        return;
    KVRQTreeWidgetItem* item = GetCurrentItem();
    // The layer is looked up from the item because a folder's own data is not a layer; it is
    // needed for the KML test and for saving.
    KVRQTreeWidgetItem* layerItem = m_pTreeWidgetModel->FindLayerOrFolderItem(item, false);
    auto* layer = layerItem ? static_cast<EKLayer*>(layerItem->GetData()) : nullptr;
    // Only the first child is looked at to decide whether the content starts with a folder.
    const bool bFolderFirst = item->childCount() > 0 && item->child(0) && item->child(0)->GetType() == KVRIK_FOLDER;
    const bool bKml = layer && QString::fromLocal8Bit(layer->GetName().Cstr())
                                   .endsWith(QLatin1String(".kml"), Qt::CaseInsensitive);
    // Emptying the layer item of "Roads.KML" would remove its root folder, so that is refused. A
    // folder inside the same file can still be emptied, since its own kind is a folder.
    if (bFolderFirst && bKml && item->GetType() != KVRIK_FOLDER) {
        KVRPrompt::Information(this, QStringLiteral("提示"), QStringLiteral("KML必须有一个根节点"));
        return;
    }
    // The first child is taken until none is left, so indexes never shift under the loop.
    while (item->childCount() > 0) {
        // The base class call returns rows of whatever item class. A row that fails the cast below
        // is still deleted, without which the loop would not end.
        QTreeWidgetItem* child = item->QTreeWidgetItem::child(0);
        if (auto* kvrChild = dynamic_cast<KVRQTreeWidgetItem*>(child)) {
            // Folders and features have separate model calls. Both are passed false and must leave
            // the tree row alive, because it is deleted just below.
            if (kvrChild->GetType() == KVRIK_FOLDER)
                m_pTreeWidgetModel->DeleteFolderItem(kvrChild, false);
            else
                m_pTreeWidgetModel->DeleteFeatureItem(kvrChild, false);
        }
        // Deleting a tree item also takes it out of its parent, which is what brings childCount
        // down to zero.
        delete child;
    }
    if (m_pLayerTool)
        m_pLayerTool->SaveLayer(layer);
    PostRecord("0171", QString());
}

// Removes the current item as SlotDeleteItem does for a single row, but without a prompt or a
// record. CanDelete still protects items that must stay.
void KVRSceneDataTreeWidget::SlotCancelItem()
{
    KVRQTreeWidgetItem* item = GetCurrentItem();
    if (m_pTreeWidgetModel->CanDelete(item))
        m_pTreeWidgetModel->DeleteItemData(item, true);
}

void KVRSceneDataTreeWidget::SlotSaveAs()
{
    m_pTreeWidgetModel->SaveItemAs(GetCurrentItem());
}

// This slot and the seven after it share one pattern: the model reorders the current item, then a
// record with the slot's own code is posted. The slots do not look at the outcome, so the record
// is posted whether or not the item moved.
void KVRSceneDataTreeWidget::SlotLayerToTop()
{
    m_pTreeWidgetModel->LayerToTop(GetCurrentItem());
    PostRecord("0190", QString());
}

void KVRSceneDataTreeWidget::SlotLayerMoveUp()
{
    m_pTreeWidgetModel->LayerMoveUp(GetCurrentItem());
    PostRecord("0191", QString());
}

void KVRSceneDataTreeWidget::SlotLayerMoveDown()
{
    m_pTreeWidgetModel->LayerMoveDown(GetCurrentItem());
    PostRecord("0192", QString());
}

void KVRSceneDataTreeWidget::SlotLayerToBottom()
{
    m_pTreeWidgetModel->LayerToBottom(GetCurrentItem());
    PostRecord("0193", QString());
}

void KVRSceneDataTreeWidget::SlotTerrainToTop()
{
    m_pTreeWidgetModel->TerrainToTop(GetCurrentItem());
    PostRecord("0194", QString());
}

void KVRSceneDataTreeWidget::SlotTerrainMoveUp()
{
    m_pTreeWidgetModel->TerrainMoveUp(GetCurrentItem());
    PostRecord("0195", QString());
}

void KVRSceneDataTreeWidget::SlotTerrainMoveDown()
{
    m_pTreeWidgetModel->TerrainMoveDown(GetCurrentItem());
    PostRecord("0196", QString());
}

void KVRSceneDataTreeWidget::SlotTerrainToBottom()
{
    m_pTreeWidgetModel->TerrainToBottom(GetCurrentItem());
    PostRecord("0197", QString());
}

// The camera circles only something that has a feature behind it. On a layer or terrain item the
// feature stays null and the camera is left alone, though the record is still posted.
void KVRSceneDataTreeWidget::SlotRotateWithObject()
{
    KVRQTreeWidgetItem* item = GetCurrentItem();
    const int kind = item->GetType();
    // The item kinds from folder to KVRIK_FEATURE_LAST must stay one unbroken range whose data is
    // an EKFeature. A kind placed in between with other data would be cast wrongly on the next
    // line.
    const bool bFeature = kind >= KVRIK_FOLDER && kind <= KVRIK_FEATURE_LAST;
    auto* feature = bFeature ? static_cast<EKFeature*>(item->GetData()) : nullptr;
    EKC::EKSphereCamera* camera =
        m_pEngine && m_pEngine->scene ? m_pEngine->scene->GetSphereCamera() : nullptr;
    if (feature && camera) {
        camera->FlyAroundFeature(feature, true, 0, 1, 0);
        camera->SetFlyID(3);
    }
    PostRecord("0183", QString());
}

} // namespace KVR
