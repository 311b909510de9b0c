// What the scene tree may offer for an item: delete, rename, copy, paste, cut.
#include "model/kvrtreewidgetmodel.h"

#include "widget/kvrqtreewidgetitem.h"
#include "widget/kvrtreeitemkinds.h"

namespace KVR {

namespace {

// Kinds whose engine object a delete removes; any other kind keeps its item.
bool IsDeletionHandled(int nKind)
{
    return (IsLayerItemKind(nKind) && nKind != KVRIK_NET_LAYER) || nKind == KVRIK_ZRC_TERRAIN ||
           nKind == KVRIK_FILE_TERRAIN || nKind == KVRIK_FOLDER || IsDeletableFeatureKind(nKind);
}

// Folders and features that can be renamed, copied and pasted on.
bool IsEditableObjectKind(int nKind)
{
    return nKind >= KVRIK_FOLDER && nKind <= KVRIK_FEATURE_LAST && nKind != KVRIK_GEOMETRY_405 &&
           nKind != KVRIK_GEOMETRY_409;
}

struct Abilities
{
    bool bDelete, bRename, bCopy, bPaste, bCut;
};

Abilities AbilitiesOf(const KVRTreeWidgetModel& model, KVRQTreeWidgetItem* pItem)
{
    Abilities a;
    model.GetItemAbilities(pItem, a.bDelete, a.bRename, a.bCopy, a.bPaste, a.bCut);
    return a;
}

} // namespace

void KVRTreeWidgetModel::GetItemAbilities(KVRQTreeWidgetItem* pItem, bool& bDelete, bool& bRename, bool& bCopy,
                                          bool& bPaste, bool& bCut) const
{
    bDelete = pItem != nullptr;
    bRename = bCopy = bPaste = bCut = false;
    if (!pItem)
        return;
    if (pItem == m_pMyPlaceItem) {
        bPaste = true;
        bDelete = false;
    }
    if (pItem == m_pSceneRootItem || pItem == m_pLayerRootItem || pItem == m_pTerrainRootItem)
        bDelete = false;

    const int kind = pItem->GetType();
    if (kind == KVRIK_NET_LAYER)
        bDelete = false;
    else if (kind == KVRIK_FEATURE_LAYER)
        bPaste = true;
    else if (IsEditableObjectKind(kind))
        bRename = bCopy = bPaste = bCut = true;

    // A delete or cut the deletion cannot carry out would only drop the item.
    if (!IsDeletionHandled(kind))
        bDelete = bCut = false;
}

bool KVRTreeWidgetModel::CanDelete(KVRQTreeWidgetItem* pItem) const
{
    return AbilitiesOf(*this, pItem).bDelete;
}

bool KVRTreeWidgetModel::CanRename(KVRQTreeWidgetItem* pItem) const
{
    return AbilitiesOf(*this, pItem).bRename;
}

bool KVRTreeWidgetModel::CanCopy(KVRQTreeWidgetItem* pItem) const
{
    return AbilitiesOf(*this, pItem).bCopy;
}

bool KVRTreeWidgetModel::CanPaste(KVRQTreeWidgetItem* pItem) const
{
    return AbilitiesOf(*this, pItem).bPaste;
}

bool KVRTreeWidgetModel::CanCut(KVRQTreeWidgetItem* pItem) const
{
    return AbilitiesOf(*this, pItem).bCut;
}

} // namespace KVR
