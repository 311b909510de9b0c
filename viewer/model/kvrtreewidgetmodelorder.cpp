// Drawing order of layers and terrains: the child index under the layer (terrain) root is the
// object's index in the engine's list, and every move keeps it so.
#include "model/kvrtreewidgetmodel.h"

#include "engine/kvrengine.h"
#include "tool/kvrtreewidgettool.h"
#include "widget/kvrqtreewidgetitem.h"
#include "widget/kvrtreeitemkinds.h"

#include "ekglobe3dscene.h"
#include "eklayer.h"
#include "eklayers.h"
#include "ekterrain.h"
#include "ekterrains.h"

namespace KVR {

namespace {

enum class Step { Top, Up, Down, Bottom };

// The layer or terrain list behind a kind of item, and how a moved item is filled in.
struct OrderedLayers
{
    using Object = EKC::EKLayer;
    EKC::EKLayers* list;
    int Count() const { return list->GetLayerCount(); }
    static void Fill(KVRTreeWidgetTool& tool, KVRQTreeWidgetItem*, KVRQTreeWidgetItem* pNew, Object* pObject)
    {
        // A feature layer's children are built again, checks following the features.
        tool.SetLayerItemType(pObject, pNew);
    }
};

struct OrderedTerrains
{
    using Object = EKC::EKTerrain;
    EKC::EKTerrains* list;
    int Count() const { return list->GetTerrainCount(); }
    static void Fill(KVRTreeWidgetTool&, KVRQTreeWidgetItem* pOld, KVRQTreeWidgetItem* pNew, Object* pObject)
    {
        pNew->SetType(pOld->GetType());
        pNew->SetData(pObject);
    }
};

// Puts a new item for pItem's object at row nRow of the same parent, moves the object to
// nIndex of its list and drops the old item. The new item, or null when nothing moved.
template <class Ordered>
KVRQTreeWidgetItem* Reinsert(KVRTreeWidgetTool& tool, Ordered ordered, KVRQTreeWidgetItem* pItem, int nRow, int nIndex)
{
    auto* object = static_cast<typename Ordered::Object*>(pItem->GetData());
    // A neighbour outside the list gives no place to move to.
    if (nIndex < 0 || ordered.list->GetIndexInGroup(object) < 0)
        return nullptr;
    QTreeWidgetItem* parent = pItem->parent();
    KVRQTreeWidgetItem* item = tool.AddTreeItemAt(parent, pItem->text(0), nRow, pItem->icon(0), object->IsVisible());
    Ordered::Fill(tool, pItem, item, object);
    ordered.list->MoveTo(ordered.list->GetIndexInGroup(object), nIndex);
    parent->removeChild(pItem);
    delete pItem;
    return item;
}

template <class Ordered>
void MoveStep(KVRTreeWidgetTool& tool, Ordered ordered, KVRQTreeWidgetItem* pItem, Step step)
{
    if (!ordered.list || !pItem || !pItem->GetData() || !pItem->parent())
        return;
    const int row = pItem->parent()->indexOfChild(pItem);
    KVRQTreeWidgetItem* prev = tool.GetPrevSibling(pItem);
    KVRQTreeWidgetItem* next = tool.GetNextSibling(pItem);
    auto indexOf = [&](KVRQTreeWidgetItem* item) {
        return ordered.list->GetIndexInGroup(static_cast<typename Ordered::Object*>(item->GetData()));
    };
    switch (step) {
    case Step::Top:
        if (prev)
            Reinsert(tool, ordered, pItem, 0, 0);
        break;
    case Step::Up:
        if (prev)
            Reinsert(tool, ordered, pItem, row - 1, indexOf(prev));
        break;
    case Step::Down:
        // The old item still holds its row while the new one goes in.
        if (next)
            Reinsert(tool, ordered, pItem, row + 2, indexOf(next));
        break;
    case Step::Bottom:
        if (next)
            Reinsert(tool, ordered, pItem, pItem->parent()->childCount(), ordered.Count() - 1);
        break;
    }
}

template <class Ordered>
KVRQTreeWidgetItem* MoveToTarget(KVRTreeWidgetTool& tool, Ordered ordered, KVRQTreeWidgetItem* pDragItem,
                                 KVRQTreeWidgetItem* pTargetItem)
{
    if (!ordered.list || !pDragItem || !pDragItem->GetData() || !pTargetItem || !pDragItem->parent() ||
        pTargetItem->parent() != pDragItem->parent())
        return nullptr;
    QTreeWidgetItem* parent = pDragItem->parent();
    const int dragRow = parent->indexOfChild(pDragItem);
    const int targetRow = parent->indexOfChild(pTargetItem);
    if (!tool.GetPrevSibling(pTargetItem))
        return Reinsert(tool, ordered, pDragItem, 0, 0);
    if (tool.GetNextSibling(pTargetItem)) {
        auto* target = static_cast<typename Ordered::Object*>(pTargetItem->GetData());
        return Reinsert(tool, ordered, pDragItem, targetRow < dragRow ? targetRow : targetRow + 1,
                        ordered.list->GetIndexInGroup(target));
    }
    return Reinsert(tool, ordered, pDragItem, parent->childCount(), ordered.Count() - 1);
}

OrderedLayers LayersOf(KVREngine* pEngine)
{
    return OrderedLayers{pEngine && pEngine->scene ? pEngine->scene->GetLayers() : nullptr};
}

OrderedTerrains TerrainsOf(KVREngine* pEngine)
{
    return OrderedTerrains{pEngine && pEngine->scene ? pEngine->scene->GetTerrains() : nullptr};
}

} // namespace

void KVRTreeWidgetModel::LayerToTop(KVRQTreeWidgetItem* pItem)
{
    MoveStep(*m_pTreeWidgetTool, LayersOf(m_pEngine), pItem, Step::Top);
}

void KVRTreeWidgetModel::LayerMoveUp(KVRQTreeWidgetItem* pItem)
{
    MoveStep(*m_pTreeWidgetTool, LayersOf(m_pEngine), pItem, Step::Up);
}

void KVRTreeWidgetModel::LayerMoveDown(KVRQTreeWidgetItem* pItem)
{
    MoveStep(*m_pTreeWidgetTool, LayersOf(m_pEngine), pItem, Step::Down);
}

void KVRTreeWidgetModel::LayerToBottom(KVRQTreeWidgetItem* pItem)
{
    MoveStep(*m_pTreeWidgetTool, LayersOf(m_pEngine), pItem, Step::Bottom);
}

void KVRTreeWidgetModel::TerrainToTop(KVRQTreeWidgetItem* pItem)
{
    MoveStep(*m_pTreeWidgetTool, TerrainsOf(m_pEngine), pItem, Step::Top);
}

void KVRTreeWidgetModel::TerrainMoveUp(KVRQTreeWidgetItem* pItem)
{
    MoveStep(*m_pTreeWidgetTool, TerrainsOf(m_pEngine), pItem, Step::Up);
}

void KVRTreeWidgetModel::TerrainMoveDown(KVRQTreeWidgetItem* pItem)
{
    MoveStep(*m_pTreeWidgetTool, TerrainsOf(m_pEngine), pItem, Step::Down);
}

void KVRTreeWidgetModel::TerrainToBottom(KVRQTreeWidgetItem* pItem)
{
    MoveStep(*m_pTreeWidgetTool, TerrainsOf(m_pEngine), pItem, Step::Bottom);
}

KVRQTreeWidgetItem* KVRTreeWidgetModel::MoveLayerToItem(KVRQTreeWidgetItem* pDragItem, KVRQTreeWidgetItem* pTargetItem)
{
    return MoveToTarget(*m_pTreeWidgetTool, LayersOf(m_pEngine), pDragItem, pTargetItem);
}

KVRQTreeWidgetItem* KVRTreeWidgetModel::MoveTerrainToItem(KVRQTreeWidgetItem* pDragItem,
                                                          KVRQTreeWidgetItem* pTargetItem)
{
    return MoveToTarget(*m_pTreeWidgetTool, TerrainsOf(m_pEngine), pDragItem, pTargetItem);
}

} // namespace KVR
