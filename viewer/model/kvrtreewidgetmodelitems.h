#pragma once

#include "model/kvrtreewidgetmodel.h"
#include "widget/kvrqtreewidgetitem.h"
#include "widget/kvrtreeitemkinds.h"

namespace KVR {

// The feature layer item an item's features belong to: my places for the scene root, a feature
// layer itself, else the nearest feature layer above.
inline KVRQTreeWidgetItem* OwningLayerItem(const KVRTreeWidgetModel& model, KVRQTreeWidgetItem* pItem)
{
    const int kind = pItem->GetType();
    if (kind == KVRIK_SCENE_ROOT || kind == KVRIK_FEATURE_LAYER)
        return model.FindLayerOrFolderItem(pItem, false);
    return model.FindLayerOrFolderItem(pItem->parent(), false);
}

// Where pasted content goes: my places for the scene root, a feature layer or folder itself,
// else the nearest layer or folder above.
inline KVRQTreeWidgetItem* PasteDestinationItem(const KVRTreeWidgetModel& model, KVRQTreeWidgetItem* pTarget)
{
    const int kind = pTarget->GetType();
    if (kind == KVRIK_SCENE_ROOT || kind == KVRIK_FEATURE_LAYER || kind == KVRIK_FOLDER)
        return model.FindLayerOrFolderItem(pTarget, true);
    return model.FindLayerOrFolderItem(pTarget->parent(), true);
}

} // namespace KVR
