// Tree commands: drawing, adding data and the dialogs opened from the tree.
#include "widget/kvrscenedatatreewidget.h"

#include <QFileInfo>

#include "dialog/kvrprompt.h"
#include "tool/kvrlastopenfilepath.h"

namespace KVR {

void KVRSceneDataTreeWidget::SlotShowProjectionConfigDialog(QString, bool) {}

void KVRSceneDataTreeWidget::SlotAddDragDropModel(QStringList, EKPoint2i) {}

void KVRSceneDataTreeWidget::SlotAddNetLayer(EKLayer*) {}

void KVRSceneDataTreeWidget::SlotAddNetTerrain(EKTerrain*) {}

void KVRSceneDataTreeWidget::SlotAddDragDropFile(QStringList, EKPoint2i) {}

void KVRSceneDataTreeWidget::SlotAddFeatureToMyPlace(EKFeature*) {}

void KVRSceneDataTreeWidget::SlotAddLine() {}

void KVRSceneDataTreeWidget::SlotAddPolygon() {}

void KVRSceneDataTreeWidget::SlotAddModel() {}

void KVRSceneDataTreeWidget::SlotAddLayerByFilter(QString strFilter, QString strTitle)
{
    const QStringList files = KVRPrompt::GetOpenFileNames(this, strTitle, GetLastOpenFilePath(), strFilter);
    if (files.isEmpty())
        return;
    SetLastOpenFilePath(QFileInfo(files.first()).absolutePath());
    LoadDataFiles(files);
}

void KVRSceneDataTreeWidget::SlotShowFeatureProperty() {}

void KVRSceneDataTreeWidget::SlotShowFeatureProperty(EKC::EKFeature*) {}

void KVRSceneDataTreeWidget::SlotShowPointCloudDialog() {}

void KVRSceneDataTreeWidget::SlotAddBufferDataToNode(QString, EKFeature*) {}

void KVRSceneDataTreeWidget::SlotAddMarker(EKC::EKPoint3d, bool) {}

void KVRSceneDataTreeWidget::SlotAddRectangle(EKC::EKGeoPolygon3D*) {}

} // namespace KVR
