// The scene tree's clipboard: copies of a feature or folder, pasted as fresh copies.
#include "model/kvrtreewidgetmodel.h"

#include <QDebug>

#include <memory>

#include "engine/kvrengine.h"
#include "model/kvrtreewidgetmodelitems.h"
#include "model/kvrtreewidgetmodelnotice.h"
#include "model/kvrtreewidgetmodeltext.h"
#include "tool/kvrlayertool.h"
#include "tool/kvrtreewidgettool.h"

#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekfeaturefolder.h"
#include "ekgeometry.h"
#include "ekgeopoint3d.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "eklayer.h"

namespace KVR {

namespace {

// The item kind a pasted feature gets from its geometry type; 0 for the others.
int PastedFeatureKind(int nGeometryType)
{
    // The kind follows from the geometry of the feature, not from the kind of the item that was
    // copied. A GEO_POLYGON feature, for example, becomes KVRIK_POLYGON whatever its old item
    // said.
    switch (nGeometryType) {
    case EKC::EKGeometry::GEO_MULTI:
        return KVRIK_MULTI_GEOMETRY;
    case EKC::EKGeometry::GEO_MARKER:
        return KVRIK_MARKER;
    case EKC::EKGeometry::GEO_POLYLINE:
        return KVRIK_POLYLINE;
    case EKC::EKGeometry::GEO_POLYGON:
        return KVRIK_POLYGON;
    case EKC::EKGeometry::GEO_MODEL:
        return KVRIK_MODEL;
    default:
        return KVRIK_NONE;
    }
}

// The layer pasted content joins, and in destItem the item it goes under; null, with a log
// line, when there is no layer.
EKLayer* PasteTarget(const KVRTreeWidgetModel& model, KVRQTreeWidgetItem* pTargetItem, KVRQTreeWidgetItem*& destItem)
{
    // The two lookups can stop at different items. Pasting on a marker inside a folder gives that
    // folder as destItem, while the owning layer is found further up, at the feature layer that
    // holds the folder.
    destItem = PasteDestinationItem(model, pTargetItem);
    KVRQTreeWidgetItem* layerItem = destItem ? OwningLayerItem(model, destItem) : nullptr;
    EKLayer* layer = layerItem ? model.GetTreeWidgetTool()->GetItemLayer(layerItem) : nullptr;
    if (!layer)
        qDebug() << QStringLiteral("粘贴失败，目标图层为空");
    return layer;
}

} // namespace

// Fills one clipboard slot and empties the other, so at most one is set and PasteItemData need not
// know which is newer. The slot holds a new object owned by the model, not the item's own. An item
// without data, or of a kind that cannot be copied, leaves the previous clipboard as it was.
void KVRTreeWidgetModel::CopyItemData(KVRQTreeWidgetItem* pItem)
{
    if (!pItem || !pItem->GetData())
        return;
    const int kind = pItem->GetType();
    if (kind == KVRIK_FOLDER) {
        auto* folder = static_cast<EKFeatureFolder*>(pItem->GetData());
        delete m_pClipboardFolder;
        m_pClipboardFolder = new EKFeatureFolder(*folder);
        delete m_pClipboardFeature;
        m_pClipboardFeature = nullptr;
    } else if (IsCopyableFeatureKind(kind)) {
        auto* feature = static_cast<EKFeature*>(pItem->GetData());
        delete m_pClipboardFeature;
        m_pClipboardFeature = new EKFeature(*feature);
        delete m_pClipboardFolder;
        m_pClipboardFolder = nullptr;
    }
}

// The clipboard is not emptied, so the same content can be pasted again: the paste methods copy it
// once more and leave the object in the slot alone. With both slots empty nothing happens.
void KVRTreeWidgetModel::PasteItemData(KVRQTreeWidgetItem* pTargetItem)
{
    if (m_pClipboardFolder)
        PasteFolder(m_pClipboardFolder, pTargetItem);
    else if (m_pClipboardFeature)
        PasteFeature(m_pClipboardFeature, pTargetItem);
}

// The engine goes first here: the copy is offered to the layer, and the tree item is made once the
// layer has taken it. A refusal therefore leaves no item to undo.
void KVRTreeWidgetModel::PasteFeature(EKFeature* pFeature, KVRQTreeWidgetItem* pTargetItem)
{
    if (!pFeature || !pTargetItem || !m_pEngine)
        return;
    pTargetItem->setSelected(false);
    // The smart pointer frees the copy on the early returns below, until the layer has taken it.
    std::unique_ptr<EKFeature> copy(new EKFeature(*pFeature));

    KVRQTreeWidgetItem* destItem = nullptr;
    EKLayer* layer = PasteTarget(*this, pTargetItem, destItem);
    if (!layer)
        return;
    // AddPictureFiles reads this setting back to choose its layer, so a paste also decides where
    // photos dropped later go.
    if (m_pEngine->scene)
        m_pEngine->scene->SetDestLayerFeatureAdd(layer);

    const QString text = TreeModelText(copy->GetName());
    EKC::EKGeometry* geometry = copy->GetGeometry();
    const int kind = geometry ? PastedFeatureKind(geometry->GetType()) : KVRIK_NONE;
    if (kind == KVRIK_MARKER) {
        static_cast<EKC::EKGeoMarker*>(geometry)->SetText(copy->GetName());
        geometry->SetName(copy->GetName());
    }

    EKFeature* feature = copy.get();
    // The false says the layer does not hold the copy yet, so it is added to the folder, or
    // straight to the layer when destItem is no folder.
    AddFeatureToLayer(destItem, feature, layer, false);
    // Nobody took the copy: the engine refused it and the tree stays as it was.
    if (feature->IsFloating())
        return;
    // The layer side holds the feature from here on; without the release the smart pointer would
    // delete it when the method returns.
    copy.release();

    auto* item = new KVRQTreeWidgetItem();
    item->setText(0, text);
    item->SetCheckState(0, feature->IsVisible() ? Qt::Checked : Qt::Unchecked);
    item->SetData(feature);
    item->SetType(kind);
    QIcon icon;
    m_pTreeWidgetTool->SetGeometryIcon(geometry, icon);
    item->setIcon(0, icon);
    destItem->addChild(item);

    emit SignalSetCurItem(item);
    layer->SetModified(true);
    m_pLayerTool->SaveLayer(layer);
    if (m_pEngine->window)
        m_pEngine->window->Refresh();
}

// Unlike PasteFeature, this builds the tree branch before the layer is offered the folder, so a
// refusal has to take back both the items and the copy.
void KVRTreeWidgetModel::PasteFolder(EKFeatureFolder* pFolder, KVRQTreeWidgetItem* pTargetItem)
{
    if (!pFolder || !pTargetItem || !m_pEngine)
        return;
    KVRQTreeWidgetItem* destItem = nullptr;
    EKLayer* layer = PasteTarget(*this, pTargetItem, destItem);
    if (!layer)
        return;
    // A KML file has one root folder; folders go inside it.
    auto* firstChild = pTargetItem->child(0);
    // Pasting on the layer item "trip.kml" whose first child is a folder is refused, since the new
    // folder would become a second root. Pasting on that root folder itself passes, as does a
    // layer item with no children yet.
    if (pTargetItem->GetType() != KVRIK_FOLDER && firstChild && firstChild->GetType() == KVRIK_FOLDER &&
        TreeModelText(layer->GetName()).endsWith(QLatin1String(".kml"), Qt::CaseInsensitive)) {
        ShowTreeModelNotice(m_pParentWidget, QStringLiteral("粘贴失败，禁止粘贴文件夹与根节点同级"));
        return;
    }
    if (m_pEngine->scene)
        m_pEngine->scene->SetDestLayerFeatureAdd(layer);

    auto* copy = new EKFeatureFolder(*pFolder);
    KVRQTreeWidgetItem* item = m_pTreeWidgetTool->AddTreeItem(destItem, TreeModelText(copy->GetName()),
                                                              KVRTreeWidgetTool::FolderIconPath, true);
    item->SetType(KVRIK_FOLDER);
    item->SetData(copy);
    // Read from the copy and not from pFolder, so the child items refer to the pasted features
    // rather than to those on the clipboard.
    EKC::EKFeatureArray children;
    copy->GetFeatureArray(children);
    m_pTreeWidgetTool->AddFeatureArrayToItem(item, children, 1);

    AddFeatureToLayer(destItem, copy, layer, false);
    if (copy->IsFloating()) {
        // Deleting a QTreeWidgetItem also deletes its children and takes it out of its parent. It
        // goes before the copy, so no item is left in the tree pointing at a freed folder.
        delete item;
        delete copy;
        return;
    }
    m_pLayerTool->SaveLayer(layer);
    if (m_pEngine->window)
        m_pEngine->window->Refresh();
}

} // namespace KVR
