// Deleting the layer, terrain, folder or feature behind a scene tree item.
#include "model/kvrtreewidgetmodel.h"

#include <QDebug>

#include "engine/kvrengine.h"
#include "model/kvrtreewidgetmodelitems.h"
#include "model/kvrtreewidgetmodelnotice.h"
#include "model/kvrtreewidgetmodeltext.h"
#include "tool/kvrfiletool.h"
#include "tool/kvrlayertool.h"
#include "tool/kvrterraintool.h"
#include "tool/kvrtreewidgettool.h"

#include "ekfeature.h"
#include "ekfeaturefolder.h"
#include "ekfeaturelist.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "eklayer.h"
#include "ekterrain.h"

namespace KVR {

namespace {

QString SuffixOf(const EKC::EKString& name)
{
    return KVRFileTool::GetSuffix(TreeModelText(name));
}

// Whether target is pObject or lies anywhere inside it.
bool Contains(const EKFeature* pObject, const EKFeature* target)
{
    // A null target, meaning nothing is highlighted, counts as not contained, so callers can pass
    // m_pHighLightFeature unchecked.
    if (!pObject || !target)
        return false;
    if (pObject == target)
        return true;
    // The type check is what makes the cast to a folder below valid; anything but a folder has no
    // children to search.
    if (pObject->GetType() != EKFeature::TYPE_FOLDER)
        return false;
    const EKC::EKFeatureList* children = static_cast<const EKFeatureFolder*>(pObject)->GetFeatureList();
    // GetNext hands out the child and moves pos on, so the loop has no step of its own. Nested
    // folders are searched by the recursion, depth first.
    for (EKC::EKFeatureList::POSITION pos = children->GetHeadPosition(); !children->IsEOF(pos);) {
        if (Contains(children->GetNext(pos), target))
            return true;
    }
    return false;
}

} // namespace

// Removes the engine object first and the tree item last, because the item's data is the way to
// the object. pItem must not be used afterwards, since it is normally deleted here. bSave matters
// for folders and features; the layer and terrain branches do not use it.
void KVRTreeWidgetModel::DeleteItemData(KVRQTreeWidgetItem* pItem, bool bSave)
{
    if (pItem) {
        const int kind = pItem->GetType();
        // Set when the object stays: a layer whose history data is in use, a folder that
        // DeleteFolderItem refuses, or a kind with no branch here. Deleting the item then would
        // leave the object without an entry in the tree.
        bool bKeepItem = false;
        if (IsLayerItemKind(kind) && kind != KVRIK_NET_LAYER) {
            auto* layer = static_cast<EKLayer*>(pItem->GetData());
            if (layer && layer->IsHistroyDataUsed()) {
                ShowTreeModelNotice(m_pParentWidget,
                                    QStringLiteral("当前正在查看历史影像，无法删除谷歌影像。请先关闭历史影像。"));
                bKeepItem = true;
            } else if (layer) {
                // The suffix is taken before the removal, as the layer's name may not be readable
                // after it.
                const QString suffix = SuffixOf(layer->GetName());
                // The highlight is dropped before the layer goes. Otherwise m_pHighLightFeature
                // could be left pointing at a feature that went with it, and GetLayer could not be
                // asked any more.
                if (m_pHighLightFeature && m_pHighLightFeature->GetLayer() == layer) {
                    m_pHighLightFeature = nullptr;
                    emit SignalUpdateHighLightFeature(nullptr);
                }
                if (m_pLayerTool)
                    m_pLayerTool->RemoveLayer(layer);
                emit SignalRecordUserOperation("0177", "01", suffix);
            }
        } else if (kind == KVRIK_ZRC_TERRAIN || kind == KVRIK_FILE_TERRAIN) {
            // A terrain item without data is still deleted below, but no operation is recorded for
            // it.
            if (auto* terrain = static_cast<EKC::EKTerrain*>(pItem->GetData())) {
                const QString suffix = SuffixOf(terrain->GetName());
                if (m_pTerrainTool)
                    m_pTerrainTool->RemoveTerrain(terrain);
                emit SignalRecordUserOperation("0177", "01", suffix);
            }
        } else if (kind == KVRIK_FOLDER) {
            if (DeleteFolderItem(pItem, bSave))
                emit SignalRecordUserOperation("0177", "01", QStringLiteral("文件夹"));
            else
                bKeepItem = true;
        } else if (IsDeletableFeatureKind(kind)) {
            DeleteFeatureItem(pItem, bSave);
            emit SignalRecordUserOperation("0177", "01", QStringLiteral("要素"));
        } else {
            // The object would stay drawn and saved without an item to reach it by.
            qDebug() << QStringLiteral("未知的要素类型::%1").arg(kind);
            bKeepItem = true;
        }
        if (!bKeepItem)
            delete pItem;
    }
    if (m_pEngine && m_pEngine->window)
        m_pEngine->window->Refresh();
}

// Empties the folder, then removes it from its layer; the folder's own item is left to the caller.
// False means nothing was touched and the item must stay. True is also the answer when layer or
// data is missing, so that such an item can still be deleted.
bool KVRTreeWidgetModel::DeleteFolderItem(KVRQTreeWidgetItem* pItem, bool bSave)
{
    if (!pItem)
        return false;
    KVRQTreeWidgetItem* layerItem = OwningLayerItem(*this, pItem);
    EKLayer* layer = layerItem ? m_pTreeWidgetTool->GetItemLayer(layerItem) : nullptr;
    // Only the first child of the layer item counts as the root. In "trip.kml" the folder at index
    // 0 is refused, while a folder inside it passes.
    if (layer && pItem->GetType() == KVRIK_FOLDER && layerItem->child(0) == pItem &&
        TreeModelText(layer->GetName()).endsWith(QLatin1String(".kml"), Qt::CaseInsensitive)) {
        ShowTreeModelNotice(m_pParentWidget, QStringLiteral("KML必须有一个根节点"));
        return false;
    }

    // One save for the whole folder rather than one per child.
    const bool bHadChildren = pItem->childCount() > 0;
    // Index 0 is taken each time because deleting a child removes it from its parent and moves the
    // rest up. That removal is also what ends the loop.
    while (pItem->childCount() > 0) {
        QTreeWidgetItem* child = pItem->QTreeWidgetItem::child(0);
        // A subfolder is treated like a feature: it leaves the layer as a whole, and deleting its
        // item takes the items below along. A child of another item class gives null here, which
        // DeleteFeatureItem accepts, and is then just deleted.
        DeleteFeatureItem(dynamic_cast<KVRQTreeWidgetItem*>(child), false);
        delete child;
    }

    auto* folder = static_cast<EKFeatureFolder*>(pItem->GetData());
    if (folder && layer) {
        // The loop above has already dropped a highlight found through the child items. This
        // catches the folder itself and features inside it that have no item.
        if (Contains(folder, m_pHighLightFeature)) {
            m_pHighLightFeature = nullptr;
            emit SignalUpdateHighLightFeature(nullptr);
        }
        folder->SetVisible(false);
        layer->RemoveFeature(folder);
    }
    // Saves only if there was something to remove: an item with neither folder data nor children
    // leaves the file alone.
    if (bSave && layer && (folder || bHadChildren))
        m_pLayerTool->SaveLayer(layer);
    return true;
}

// Takes the feature out of its layer and leaves the item to the caller. Without data, parent item
// or layer there is nothing to remove, and the answer is still true.
bool KVRTreeWidgetModel::DeleteFeatureItem(KVRQTreeWidgetItem* pItem, bool bSave)
{
    auto* feature = pItem ? static_cast<EKFeature*>(pItem->GetData()) : nullptr;
    if (!feature || !pItem->parent() || !feature->GetLayer())
        return true;
    // Fetched now because the layer is needed for the save, when the feature may already be freed.
    EKLayer* layer = feature->GetLayer();
    // Done while the feature lives: the layer frees one nothing else holds.
    if (Contains(feature, m_pHighLightFeature)) {
        m_pHighLightFeature = nullptr;
        emit SignalUpdateHighLightFeature(nullptr);
    }
    feature->MarkModifyFlag(EKFeature::MODIFY_DELETED);
    auto* parent = dynamic_cast<KVRQTreeWidgetItem*>(pItem->parent());
    // Hiding beforehand is done just for a visible feature outside a folder; inside one the
    // removal alone has to do.
    const bool bInFolder = parent && parent->GetType() == KVRIK_FOLDER;
    if (!bInFolder && feature->IsVisible())
        feature->SetVisible(false);
    // Through the layer also inside a folder, so the feature's renderers go with it.
    layer->RemoveFeature(feature);
    if (bSave && m_pLayerTool)
        m_pLayerTool->SaveLayer(layer);
    return true;
}

} // namespace KVR
