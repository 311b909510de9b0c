// Tree interaction: selection, check states, keys, editing and synchronising with the 3D view.
#include "widget/kvrscenedatatreewidget.h"

namespace KVR {

// Leaves everything as it is, like the other slots down to SlotDeleteItem: the bodies are empty
// and the parameters unnamed, so a signal or a direct call returns at once without touching the
// tree or the engine.
void KVRSceneDataTreeWidget::SlotRightMouseMenu(const QPoint&) {}

void KVRSceneDataTreeWidget::SlotDoubleClickedEventHandle(QTreeWidgetItem*, int) {}

void KVRSceneDataTreeWidget::SlotItemClickedEventHandle(QTreeWidgetItem*, int) {}

void KVRSceneDataTreeWidget::SlotItemSelectionChanged() {}

void KVRSceneDataTreeWidget::SlotItemCheckedChangedEventHandle(QTreeWidgetItem*) {}

void KVRSceneDataTreeWidget::SlotItemNameChanged(QTreeWidgetItem*) {}

void KVRSceneDataTreeWidget::SlotSetCurItem(KVRQTreeWidgetItem*) {}

void KVRSceneDataTreeWidget::SlotSetCurrentItemByFeature(EKC::EKFeature*) {}

void KVRSceneDataTreeWidget::SlotCloudLayerNodeChanged(int, QString) {}

void KVRSceneDataTreeWidget::SlotDeleteItemByFeature(EKC::EKFeature*) {}

void KVRSceneDataTreeWidget::SlotSetSelectFeature(EKC::EKFeature*) {}

void KVRSceneDataTreeWidget::SlotSetCurrentFeatureHighLight(EKC::EKFeature*) {}

void KVRSceneDataTreeWidget::SlotCancelItem() {}

void KVRSceneDataTreeWidget::SlotCurrentItemState(Qt::CheckState) {}

void KVRSceneDataTreeWidget::SlotTreeItemSynByItemCheckedChanged(QTreeWidgetItem*) {}

// Ctrl+C leads here once the model's CanCopy has accepted the single selected item.
void KVRSceneDataTreeWidget::SlotCopyItem() {}

void KVRSceneDataTreeWidget::SlotCutItem() {}

void KVRSceneDataTreeWidget::SlotSaveAs() {}

// With one item selected the Delete key asks CanDelete first; with several it calls this directly.
void KVRSceneDataTreeWidget::SlotDeleteItem() {}

} // namespace KVR
