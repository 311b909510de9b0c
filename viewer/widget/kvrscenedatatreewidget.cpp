#include "widget/kvrscenedatatreewidget.h"

namespace KVR {

KVRSceneDataTreeWidget::KVRSceneDataTreeWidget(QWidget* parent)
    : KVRExpTreeWidget(parent)
{
}

bool KVRSceneDataTreeWidget::SaveProjectFile(const QString&)
{
    return false;
}

void KVRSceneDataTreeWidget::SlotLoadUserData() {}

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

void KVRSceneDataTreeWidget::SlotAddFeatureToMyPlace(EKFeature*) {}

void KVRSceneDataTreeWidget::SlotCopyItem() {}

void KVRSceneDataTreeWidget::SlotCutItem() {}

void KVRSceneDataTreeWidget::SlotSaveAs() {}

void KVRSceneDataTreeWidget::SlotDeleteItem() {}

} // namespace KVR
