// In-place renaming of scene tree items and names written back to the engine.
#include "widget/kvrscenedatatreewidget.h"

#include "model/kvrtreewidgetmodel.h"
#include "tool/kvrlayertool.h"
#include "widget/kvrqtreewidgetitem.h"
#include "widget/kvrtreeitemkinds.h"

#include "ekfeature.h"
#include "ekgeopoint3d.h"
#include "eklayer.h"

namespace KVR {

namespace {

// KVRIK_GEOMETRY_409 is missing here although clicks and double clicks accept it, so a new name on
// such an item stays in the tree.
bool IsNamedFeatureKind(int nKind)
{
    return nKind == KVRIK_MULTI_GEOMETRY || nKind == KVRIK_POINT || nKind == KVRIK_MARKER || nKind == KVRIK_POLYLINE || nKind == KVRIK_POLYGON ||
           nKind == KVRIK_MODEL || nKind == KVRIK_GEOMETRY_405;
}

} // namespace

// The item is remembered in a member because closeEditor gets no item and has to report this one.
void KVRSceneDataTreeWidget::RenameTreeItem(QTreeWidgetItem* pItem)
{
    m_pRenameItem = pItem;
    RenameTreeItem();
}

// Edits m_pRenameItem, which the overload above or the right-click menu has set. A null item, one
// of another class or one that is not renamable ends the call before the change handling is
// disconnected.
void KVRSceneDataTreeWidget::RenameTreeItem()
{
    auto* item = dynamic_cast<KVRQTreeWidgetItem*>(m_pRenameItem);
    if (!item || !item->IsRenamable())
        return;
    // The text change must not pass for a check change.
    DisconnectItemChanged();
    // Qt opens no editor on an item without this flag.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    // Without an editor no closeEditor would ever connect the handling again.
    if (!edit(indexFromItem(item, 0), QAbstractItemView::AllEditTriggers, nullptr))
        ConnectItemChanged();
}

// Qt calls this when the editor closes, after a commit as well as after a cancel, so the signal
// also goes out when the text is unchanged. A committed text is already in the item by then, set
// while the change handling was still disconnected.
void KVRSceneDataTreeWidget::closeEditor(QWidget* pEditor, QAbstractItemDelegate::EndEditHint hint)
{
    ConnectItemChanged();
    QTreeWidget::closeEditor(pEditor, hint);
    emit SignalItemNameChanged(m_pRenameItem);
}

// Writes the item's text to the engine object behind it. A folder gets the name and its layer is
// saved; a named feature is handled only if it belongs to a layer; for other kinds just the
// operation record is sent.
void KVRSceneDataTreeWidget::SlotItemNameChanged(QTreeWidgetItem* pItem)
{
    auto* item = dynamic_cast<KVRQTreeWidgetItem*>(pItem);
    if (!item || !item->GetData())
        return;
    const QString text = item->text(0);
    const int kind = item->GetType();
    if (kind == KVRIK_FOLDER) {
        static_cast<EKFeature*>(item->GetData())->SetName(text.toLocal8Bit().constData());
        // The data of the item found is cast to a layer, so the search has to end at a layer item.
        KVRQTreeWidgetItem* layerItem = m_pTreeWidgetModel->FindLayerOrFolderItem(item, false);
        auto* layer = layerItem ? static_cast<EKLayer*>(layerItem->GetData()) : nullptr;
        if (layer && m_pLayerTool)
            m_pLayerTool->SaveLayer(layer);
    } else if (IsNamedFeatureKind(kind)) {
        auto* feature = static_cast<EKFeature*>(item->GetData());
        if (feature->GetLayer()) {
            const EKC::EKString name(text.toLocal8Bit().constData());
            // A marker carries the name twice more, as its text and as its geometry name; both are
            // set so that they agree with the feature.
            if (auto* marker = dynamic_cast<EKC::EKGeoMarker*>(feature->GetGeometry())) {
                marker->SetText(name);
                marker->SetName(name);
            }
            feature->SetName(name);
            // Saves write field values, so a name shown from a field lives in that field.
            const int field = feature->GetFieldIndex(KVRLayerTool::LabelFieldOf(feature));
            // A negative index means there is no such field. Fields of other types than string
            // keep their value.
            if (field >= 0 && feature->GetFieldDefines()[field].m_nType == EKC::EKFieldAttr::FT_STRING) {
                feature->SetString(field, name);
                EKC::EKGeometry* geometry = feature->GetGeometry();
                // The last argument is true only if the geometry already has a label.
                KVRLayerTool::SetFeatureLabel(feature, name, geometry && geometry->GetLabel());
            }
            if (m_pLayerTool)
                m_pLayerTool->SaveLayer(feature->GetLayer());
        }
    }
    emit SignalRecordUserOperation("0178", QString(), QString());
}

void KVRSceneDataTreeWidget::SlotSetCurrentItemName(QString strName)
{
    GetCurrentItem()->setText(0, strName);
}

void KVRSceneDataTreeWidget::SlotSetItemText(EKFeature* pFeature, QString strText)
{
    KVRQTreeWidgetItem* item = SlotGetItemByFeature(pFeature);
    if (!item)
        return;
    // setText changes just the tree; the direct call after it carries the name on to the engine.
    item->setText(0, strText);
    SlotItemNameChanged(item);
}

} // namespace KVR
