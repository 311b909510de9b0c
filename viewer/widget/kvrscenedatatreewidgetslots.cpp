// Tree interaction and drawing commands, wired now and carried out by the interaction code.
#include "widget/kvrscenedatatreewidget.h"

namespace KVR {

void KVRSceneDataTreeWidget::SlotRightMouseMenu(const QPoint&) {}

void KVRSceneDataTreeWidget::SlotDoubleClickedEventHandle(QTreeWidgetItem*, int) {}

void KVRSceneDataTreeWidget::SlotItemClickedEventHandle(QTreeWidgetItem*, int) {}

void KVRSceneDataTreeWidget::SlotItemSelectionChanged() {}

void KVRSceneDataTreeWidget::SlotItemCheckedChangedEventHandle(QTreeWidgetItem*) {}

void KVRSceneDataTreeWidget::SlotItemNameChanged(QTreeWidgetItem*) {}

void KVRSceneDataTreeWidget::SlotShowProjectionConfigDialog(QString, bool) {}

void KVRSceneDataTreeWidget::SlotSetCurItem(KVRQTreeWidgetItem*) {}

void KVRSceneDataTreeWidget::SlotAddDragDropModel(QStringList, EKPoint2i) {}

void KVRSceneDataTreeWidget::SlotAddNetLayer(EKLayer*) {}

void KVRSceneDataTreeWidget::SlotAddNetTerrain(EKTerrain*) {}

void KVRSceneDataTreeWidget::SlotAddDragDropFile(QStringList, EKPoint2i) {}

void KVRSceneDataTreeWidget::SlotAddFeatureToMyPlace(EKFeature*) {}

void KVRSceneDataTreeWidget::SlotAddLine() {}

void KVRSceneDataTreeWidget::SlotAddPolygon() {}

void KVRSceneDataTreeWidget::SlotAddModel() {}

void KVRSceneDataTreeWidget::SlotSetCurrentItemByFeature(EKC::EKFeature*) {}

void KVRSceneDataTreeWidget::SlotCloudLayerNodeChanged(int, QString) {}

void KVRSceneDataTreeWidget::SlotShowFeatureProperty() {}

void KVRSceneDataTreeWidget::SlotShowFeatureProperty(EKC::EKFeature*) {}

void KVRSceneDataTreeWidget::SlotDeleteItemByFeature(EKC::EKFeature*) {}

void KVRSceneDataTreeWidget::SlotSetSelectFeature(EKC::EKFeature*) {}

void KVRSceneDataTreeWidget::SlotSetCurrentFeatureHighLight(EKC::EKFeature*) {}

void KVRSceneDataTreeWidget::SlotShowPointCloudDialog() {}

void KVRSceneDataTreeWidget::SlotCancelItem() {}

void KVRSceneDataTreeWidget::SlotCurrentItemState(Qt::CheckState) {}

void KVRSceneDataTreeWidget::SlotAddBufferDataToNode(QString, EKFeature*) {}

void KVRSceneDataTreeWidget::SlotAddMarker(EKC::EKPoint3d, bool) {}

void KVRSceneDataTreeWidget::SlotAddRectangle(EKC::EKGeoPolygon3D*) {}

void KVRSceneDataTreeWidget::SlotTreeItemSynByItemCheckedChanged(QTreeWidgetItem*) {}

void KVRSceneDataTreeWidget::SlotCopyItem() {}

void KVRSceneDataTreeWidget::SlotCutItem() {}

void KVRSceneDataTreeWidget::SlotSaveAs() {}

void KVRSceneDataTreeWidget::SlotDeleteItem() {}

} // namespace KVR
