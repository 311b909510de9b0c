// Dialogs opened on the current item: properties and styles, attribute table, point cloud,
// coordinate system, drawing rectification and buffer.
#include "widget/kvrscenedatatreewidget.h"

#include <QFileInfo>

#include "dialog/kvrcadrectifydialog.h"
#include "dialog/kvrcreatebufferdialog.h"
#include "dialog/kvrfeaturefolderpropertydialog.h"
#include "dialog/kvrlayerpropertydialog.h"
#include "dialog/kvrpointclouddialog.h"
#include "dialog/kvrsetprojectiondialog.h"
#include "dialog/kvrshppropertydialog.h"
#include "engine/kvrengine.h"
#include "model/kvrtreewidgetmodel.h"
#include "tool/kvrtreewidgettool.h"
#include "widget/kvrqtreewidgetitem.h"
#include "widget/kvrtreeitemkinds.h"

#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekfeaturefolder.h"
#include "ekgeoentity.h"
#include "ekglobe3dscene.h"
#include "eklayer.h"

namespace KVR {

namespace {

// Qt::Drawer with a close button, as the engine's tool windows are shown.
const Qt::WindowFlags kToolWindowFlags(0x8000007);

// The range check, both ends included, comes before the cast because layer items keep an EKLayer
// in the same untyped data. A null item counts as KVRIK_NONE; outside the range the result is
// null.
EKFeature* ItemFeature(const KVRQTreeWidgetItem* pItem)
{
    const int kind = pItem ? pItem->GetType() : KVRIK_NONE;
    if (kind < KVRIK_FEATURE_FIRST || kind > KVRIK_FEATURE_LAST)
        return nullptr;
    return static_cast<EKFeature*>(pItem->GetData());
}

// A point cloud is stored as a model, so only the file behind its geometry tells them apart:
// scan.las and SCAN.LAS count, house.obj does not. A null feature or a geometry that is not an
// entity gives false.
bool IsPointCloudModel(const EKFeature* pFeature)
{
    auto* entity = pFeature ? dynamic_cast<const EKC::EKGeoEntity*>(pFeature->GetGeometry()) : nullptr;
    return entity && QString::fromLocal8Bit(entity->GetFilePath().Cstr()).endsWith(QLatin1String(".las"), Qt::CaseInsensitive);
}

} // namespace

void KVRSceneDataTreeWidget::PrepareCurrentFeatureLayer(KVRQTreeWidgetItem* pItem)
{
    EKLayer* layer = m_pTreeWidgetTool->GetItemLayer(pItem);
    if (!layer || !m_pEngine || !m_pEngine->scene)
        return;
    layer->SetEditable(true);
    // The choice outlasts the property dialog: SlotCreateBuffer later asks the scene for this
    // destination layer.
    m_pEngine->scene->SetDestLayerFeatureAdd(layer);
}

// Maps the current item's kind to a dialog type. Other kinds return before the layer is made
// editable or an operation is recorded.
void KVRSceneDataTreeWidget::SlotShowFeatureProperty()
{
    KVRQTreeWidgetItem* item = GetCurrentItem();
    KVRPropertyDialogType type;
    switch (item->GetType()) {
    case KVRIK_MARKER:
        type = PropertyMarker;
        break;
    case KVRIK_POLYLINE:
        type = PropertyLine;
        break;
    case KVRIK_POLYGON:
        type = PropertyPolygon;
        break;
    case KVRIK_MODEL:
        type = PropertyModel;
        break;
    default:
        return;
    }
    // Has to come before the signals, so that whoever opens the dialog finds the layer editable
    // and set as the destination.
    PrepareCurrentFeatureLayer(item);
    // The point-cloud signal carries no feature, so the receiver has to take it from the current
    // item, as SlotShowPointCloudDialog does.
    if (type == PropertyModel && IsPointCloudModel(ItemFeature(item)))
        emit SignalShowPointCloudDialog();
    else
        emit SignalShowProperty(this, type);
    PostRecord(QStringLiteral("0179"), QString());
}

void KVRSceneDataTreeWidget::SlotShowFeatureProperty(EKC::EKFeature*)
{
    // The caller has made the feature's item current.
    SlotShowFeatureProperty();
}

void KVRSceneDataTreeWidget::SlotShowFeatureFolderDialog()
{
    KVRQTreeWidgetItem* item = GetCurrentItem();
    if (!item->GetData())
        return;
    KVRQTreeWidgetItem* layerItem = m_pTreeWidgetModel->FindLayerOrFolderItem(item, false);
    auto* layer = layerItem ? static_cast<EKLayer*>(layerItem->GetData()) : nullptr;
    // Stays null for anything but a folder, which leaves the array empty and the dialog closed.
    auto* folder = item->GetType() == KVRIK_FOLDER ? static_cast<EKC::EKFeatureFolder*>(item->GetData()) : nullptr;
    EKC::EKFeatureArray features;
    if (folder)
        folder->GetFeatureArray(features);
    // The style dialog needs a layer and at least one feature in the folder, so an empty folder
    // opens nothing.
    if (layer && features.GetSize() > 0) {
        auto* dialog = new KVRFeatureFolderPropertyDialog(m_pEngine, m_pOwnerWidget);
        connect(dialog, &KVRFeatureFolderPropertyDialog::SignalSetGUIEnabled, this,
                &KVRSceneDataTreeWidget::SignalSetGUIEnabled);
        dialog->SetLayer(layer);
        dialog->SetFeatureFolder(folder);
        dialog->InitStyleWidget();
        emit SignalSetGUIEnabled(false);
        dialog->resize(400, 400);
        dialog->show();
    }
    PostRecord(QStringLiteral("0172"), QString());
}

void KVRSceneDataTreeWidget::SlotShowLayerPropertyProperty()
{
    KVRQTreeWidgetItem* item = GetCurrentItem();
    if (!item->GetData())
        return;
    // Expects a layer item to be current: its data is read as an EKLayer whatever the kind.
    auto* dialog = new KVRLayerPropertyDialog(m_pEngine, static_cast<EKLayer*>(item->GetData()), m_pOwnerWidget);
    dialog->setWindowFlags(kToolWindowFlags);
    connect(dialog, &KVRLayerPropertyDialog::SignalSetGUIEnabled, this, &KVRSceneDataTreeWidget::SignalSetGUIEnabled);
    // The slot acts on whichever item is current when the signal arrives, not on the one the
    // dialog was opened for, so the selection has to stay put meanwhile.
    connect(dialog, &KVRLayerPropertyDialog::SignalSynItemCheckableByLayerVisibleChanged, this,
            &KVRSceneDataTreeWidget::SlotSetItemCheckState);
    emit SignalSetGUIEnabled(false);
    dialog->resize(400, 400);
    dialog->setEnabled(true);
    dialog->show();
    PostRecord(QStringLiteral("0189"), QString());
}

void KVRSceneDataTreeWidget::SlotShowShpLayerProperty()
{
    KVRQTreeWidgetItem* item = GetCurrentItem();
    // The member is non-null as long as a table exists, which is what keeps a second one from
    // opening.
    if (!item->GetData() || m_pShpPropertyDialog)
        return;
    auto* dialog = new KVRShpPropertyDialog(this);
    m_pShpPropertyDialog = dialog;
    connect(dialog, &KVRShpPropertyDialog::SignalDelCurItem, this, &KVRSceneDataTreeWidget::SlotDelCurrentItemByFeature);
    connect(dialog, &KVRShpPropertyDialog::SignalDelFeatureArray, this, &KVRSceneDataTreeWidget::SlotDelItemByFeatureArray);
    connect(dialog, &KVRShpPropertyDialog::SignalSetFeatureArrayText, this,
            &KVRSceneDataTreeWidget::SlotSetFeatureArrayText);
    connect(dialog, &KVRShpPropertyDialog::SignalSetItemText, this, &KVRSceneDataTreeWidget::SlotSetItemText);
    // The signal carries only the layer, so the lambda supplies the second argument.
    connect(dialog, &KVRShpPropertyDialog::SignalSetLayerItem, this,
            [this](EKLayer* pLayer) { SlotSetCurrentItemByLayer(pLayer, true); });
    // Clearing the member and enabling the interface both hang on destruction. Closing therefore
    // has to delete the dialog, or no further table could open.
    connect(dialog, &QObject::destroyed, this, &KVRSceneDataTreeWidget::SlotShpLayerPropertyDialog);
    dialog->SetEngine(m_pEngine);
    // The layer is looked up from the item, so a feature item can be current as well as the
    // layer's own.
    dialog->SetLayer(m_pTreeWidgetTool->GetItemLayer(item));
    dialog->show();
    emit SignalSetGUIEnabled(false);
    emit SignalRemoveRightActions(true);
    dialog->setEnabled(true);
}

void KVRSceneDataTreeWidget::SlotShpLayerPropertyDialog()
{
    // Only forgotten, not deleted, since the object is already being destroyed when this slot
    // runs.
    m_pShpPropertyDialog = nullptr;
    emit SignalSetGUIEnabled(true);
    emit SignalRemoveRightActions(false);
}

void KVRSceneDataTreeWidget::SlotShowPointCloudDialog()
{
    auto* dialog = new KVRPointCloudDialog(m_pEngine, m_pOwnerWidget);
    // The feature is already in the tree, so the dialog edits it and does not add a new one.
    dialog->SetAddMode(false);
    dialog->SetFeature(ItemFeature(GetCurrentItem()));
    connect(dialog, &KVRPointCloudDialog::SignalSetGUIEnabled, this, &KVRSceneDataTreeWidget::SignalSetGUIEnabled);
    connect(dialog, &KVRPointCloudDialog::SignalSetCurrentItemName, this, &KVRSceneDataTreeWidget::SlotSetCurrentItemName);
    // The engine is the receiver of this connection, so the link is left out while none is set.
    if (m_pEngine)
        connect(dialog, &KVRPointCloudDialog::SignalFlyToFeature, m_pEngine, &KVREngine::SlotFlyToFeature);
    emit SignalSetGUIEnabled(false);
    dialog->setEnabled(true);
    dialog->show();
}

void KVRSceneDataTreeWidget::SlotShowProjectionConfigDialog(QString strFile, bool bShowDefaulEPSG)
{
    // The dialog deletes itself on close, so it cannot live on the stack.
    auto* dialog = new KVRSetProjectionDialog(m_pOwnerWidget);
    dialog->SetEngine(m_pEngine);
    dialog->SetDialogMode(0);
    // Places the dialog to the right of the tree and halfway down: a tree 300 wide and 800 high
    // gives (450, 400).
    dialog->move(width() + 150, height() / 2);
    connect(dialog, &KVRSetProjectionDialog::SignalAddLayerToScene, this, &KVRSceneDataTreeWidget::SlotAddDataToLayer);
    connect(dialog, &KVRSetProjectionDialog::SignalSetGUIEnabled, this, &KVRSceneDataTreeWidget::SignalSetGUIEnabled);
    connect(dialog, &KVRSetProjectionDialog::SignalOpenCADRectifyDialog, this,
            &KVRSceneDataTreeWidget::SlotOpenCADRectifyDialog);
    // Signal to signal: points sent by the tree leave the dialog again as its own signal. Qt drops
    // the connection when the dialog is destroyed.
    connect(this, &KVRSceneDataTreeWidget::SignalSendScreenPoint, dialog,
            &KVRSetProjectionDialog::SignalSendScreenPoint);
    dialog->SetFilePath(strFile);
    // EPSG 4326 is WGS 84 longitude and latitude, preset only when the caller asks for it.
    if (bShowDefaulEPSG)
        dialog->SetEPSGCode(QStringLiteral("4326"));
    // Blocks until the dialog closes, so all connections and values have to be in place by now.
    // The dialog may be gone afterwards and must not be touched below this line.
    dialog->exec();
}

void KVRSceneDataTreeWidget::SlotOpenCADRectifyDialog(QString strCADFilePath)
{
    auto* dialog = new KVRCADRectifyDialog(m_pEngine, m_pOwnerWidget);
    dialog->SetFilePath(strCADFilePath);
    connect(dialog, &KVRCADRectifyDialog::SignalSetGUIEnabled, this, &KVRSceneDataTreeWidget::SignalSetGUIEnabled);
    // Screen points reach this dialog through a slot, while the projection dialog passes them on
    // as a signal.
    connect(this, &KVRSceneDataTreeWidget::SignalSendScreenPoint, dialog, &KVRCADRectifyDialog::SlotGetScreenPoint);
    connect(dialog, &KVRCADRectifyDialog::SignalAddLayerToScene, this, &KVRSceneDataTreeWidget::SlotAddDataToLayer);
    emit SignalSetGUIEnabled(false);
    // Returns at once; the resulting files arrive later through SignalAddLayerToScene and are
    // loaded like chosen ones.
    dialog->show();
}

void KVRSceneDataTreeWidget::SlotCreateBuffer()
{
    EKFeature* feature = ItemFeature(GetCurrentItem());
    EKC::EKGeometry* geometry = feature ? feature->GetGeometry() : nullptr;
    const int type = geometry ? geometry->GetType() : 0;
    // The geometry's own type decides here, not the item kind. A model or a folder ends the slot
    // without a dialog.
    if (type != EKC::EKGeometry::GEO_MARKER && type != EKC::EKGeometry::GEO_POLYLINE &&
        type != EKC::EKGeometry::GEO_POLYGON)
        return;
    // The buffer goes to the scene's current destination layer, which need not be the layer of the
    // source feature. Without a destination no dialog opens.
    EKLayer* target = m_pEngine && m_pEngine->scene ? m_pEngine->scene->GetDestLayerFeatureAdd() : nullptr;
    if (!target)
        return;
    auto* dialog = new KVRCreateBufferDialog(this);
    connect(dialog, &KVRCreateBufferDialog::SignalAddBufferDataToNode, this,
            &KVRSceneDataTreeWidget::SlotAddBufferDataToNode);
    connect(dialog, &KVRCreateBufferDialog::SignalRecordUserOperation, this,
            &KVRSceneDataTreeWidget::SignalRecordUserOperation);
    dialog->SetEngine(m_pEngine);
    dialog->SetTargetLayer(target);
    dialog->SetSourceGeometry(geometry);
    dialog->setWindowFlags(kToolWindowFlags);
    dialog->show();
}

} // namespace KVR
