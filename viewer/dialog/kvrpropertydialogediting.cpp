// Live editing slots of the property dialog: positions, vertices, extrusion, textures and models.
// Each page's change reaches one of them; until they write into the feature, OK stores what the
// style pages show and cancel restores the backup.
#include "dialog/kvrpropertydialog.h"

#include <QPushButton>

namespace KVR {

// Receives the signals of the position, vertex, extrusion, texture and model pages. The model path
// slot is the one that acts, and it changes buttons, not the feature. The other bodies are empty,
// so a signal that reaches them leaves the feature, its backup and the widgets as they were. Their
// parameter lists still matter, because they have to fit the signals the pages are wired to and
// the slots declared in the class.
void KVRPropertyDialog::SlotUpDateFeatureByValue(double, double) {}
void KVRPropertyDialog::SlotUpdateHeightValueByValue(double) {}
void KVRPropertyDialog::SlotUpDateFeatureElevationMode(int) {}
void KVRPropertyDialog::SlotUpDateFeaturePositionAnchor(int) {}
void KVRPropertyDialog::SlotUpdateLineAreaHeightMode(int) {}
void KVRPropertyDialog::SlotUpdateSpaceFeatureByValue(QTableWidgetItem*) {}
void KVRPropertyDialog::SlotZValueAdd() {}
void KVRPropertyDialog::SlotCustomContextMenuRequested(const QPoint&) {}
void KVRPropertyDialog::SlotDeleteSpaceNode() {}
void KVRPropertyDialog::SlotAddSpaceFeatureCrossIcon(int) {}
void KVRPropertyDialog::SlotExportPointFile() {}

void KVRPropertyDialog::SlotInitAreaTexturePictureValue() {}
void KVRPropertyDialog::SlotCancelTextureParam() {}
void KVRPropertyDialog::SlotStretchIsCheckChange(int) {}
void KVRPropertyDialog::SlotUpdateStretchValueChanged(QString, int, bool, bool, bool) {}
void KVRPropertyDialog::SlotStretchLimianStyleIsCheckChange(int) {}
void KVRPropertyDialog::SlotUpdateStretchLiMianFeatureByValue(QColor, int, bool, bool) {}
void KVRPropertyDialog::SlotUpDateStretchLiMianOutLineFeatureByValue(QColor, int, double, int) {}
void KVRPropertyDialog::SlotInitLimianTextureDialog() {}
void KVRPropertyDialog::SlotUpdateStretchLimianTextureValue(int, float, int, float, float, float, float, QString) {}
void KVRPropertyDialog::SlotCancelStretchTextureParam() {}
void KVRPropertyDialog::SlotStretchModuanLineStyleIsCheckChange(int) {}
void KVRPropertyDialog::SlotUpDateStretchModuanLineFeatureByValue(QColor, int, double, int) {}
void KVRPropertyDialog::SlotStretchModuanAreaStyleIsCheckChange(int) {}
void KVRPropertyDialog::SlotUpdateStretchMoDuanAreaFeatureByValue(QColor, int, bool, bool) {}
void KVRPropertyDialog::SlotUpdateStretchModuanAreaOutLineFeatureByValue(QColor, int, double, int) {}
void KVRPropertyDialog::SlotInitModuanAreaTextureDialog() {}
void KVRPropertyDialog::SlotUpdateModuanAreaTextureValue(int, float, int, float, float, float, float, QString) {}
void KVRPropertyDialog::SlotCancelModuanAreaTextureParam() {}

// Reacts to the path change itself, not to the text, which is left unnamed. Nothing in this slot
// disables the buttons again, so after the first call further changes have no visible effect.
void KVRPropertyDialog::SlotUpdateModelPath(QString)
{
    // A model can be kept and found only once it names its file.
    m_pOkButton->setEnabled(true);
    // Enabling the button does not promise a flight: SlotFlyToFeature still does nothing when the
    // feature or the engine is missing.
    m_pFlyButton->setEnabled(true);
}

void KVRPropertyDialog::SlotRotateModelX(QString) {}
void KVRPropertyDialog::SlotRotateModelY(QString) {}
void KVRPropertyDialog::SlotRotateModelZ(QString) {}
void KVRPropertyDialog::SlotZoomModel(QString) {}
void KVRPropertyDialog::SlotUseCustomStyleChanged(bool) {}
void KVRPropertyDialog::SlotModelStyleColorChanged() {}
void KVRPropertyDialog::SlotModelStyleValueChanged(int) {}
void KVRPropertyDialog::SlotModelStyleCheckBoxChanged(bool) {}
void KVRPropertyDialog::SlotEnableDoubleRender(bool) {}

} // namespace KVR
