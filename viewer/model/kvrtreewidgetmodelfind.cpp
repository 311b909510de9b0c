// Walks up the scene tree to the layer, folder or kind an operation acts on.
#include "model/kvrtreewidgetmodel.h"

#include "widget/kvrqtreewidgetitem.h"
#include "widget/kvrtreeitemkinds.h"

namespace KVR {

namespace {

// Null and plain Qt items count as KVRIK_NONE. Any other kind therefore proves that the item is a
// KVRQTreeWidgetItem, which the static casts further down rely on.
int KindOf(QTreeWidgetItem* pItem)
{
    auto* item = dynamic_cast<KVRQTreeWidgetItem*>(pItem);
    return item ? item->GetType() : KVRIK_NONE;
}

bool EndsWithKml(const QString& strName)
{
    return strName.endsWith(QLatin1String(".kml"), Qt::CaseInsensitive) ||
           strName.endsWith(QLatin1String(".kmz"), Qt::CaseInsensitive);
}

} // namespace

bool KVRTreeWidgetModel::IsLayerItem(QTreeWidgetItem* pItem)
{
    switch (KindOf(pItem)) {
    case KVRIK_NET_LAYER:
    case KVRIK_ZRC_LAYER:
    case KVRIK_IMAGE_LAYER:
    case KVRIK_FEATURE_LAYER:
    case KVRIK_FEATURE_CACHE_LAYER:
    case KVRIK_MODEL_LAYER:
    case KVRIK_POINTCLOUD_LAYER:
        return true;
    default:
        return false;
    }
}

// An empty list answers true, so a caller that needs at least one layer has to check for that
// itself.
bool KVRTreeWidgetModel::AreAllLayerItems(const QList<QTreeWidgetItem*>& items)
{
    for (QTreeWidgetItem* item : items) {
        if (!IsLayerItem(item))
            return false;
    }
    return true;
}

// The search starts with pItem itself, so it can be the answer. The scene root is compared before
// it ends the walk, which lets it be searched for too.
KVRQTreeWidgetItem* KVRTreeWidgetModel::FindAncestorOfKind(QTreeWidgetItem* pItem, int nKind) const
{
    for (QTreeWidgetItem* item = pItem; item; item = item->parent()) {
        const int kind = KindOf(item);
        if (kind == nKind)
            return static_cast<KVRQTreeWidgetItem*>(item);
        if (kind == KVRIK_SCENE_ROOT)
            return nullptr;
    }
    return nullptr;
}

// The nearest match wins. For a marker in a folder of a feature layer, bFolderAllowed true gives
// the folder and false gives the layer.
KVRQTreeWidgetItem* KVRTreeWidgetModel::FindLayerOrFolderItem(QTreeWidgetItem* pItem, bool bFolderAllowed) const
{
    for (QTreeWidgetItem* item = pItem; item; item = item->parent()) {
        const int kind = KindOf(item);
        if (kind == KVRIK_FEATURE_LAYER || (bFolderAllowed && kind == KVRIK_FOLDER))
            return static_cast<KVRQTreeWidgetItem*>(item);
        if (kind == KVRIK_SCENE_ROOT)
            return m_pMyPlaceItem;
    }
    // Items outside the scene root (loose or being built) fall back like the root does.
    return m_pMyPlaceItem;
}

// pDestItem is written only when a destination is found, so callers can set a fallback in it
// beforehand, as AddFeatureItem does, or null to detect failure, as AddPictureFiles does.
void KVRTreeWidgetModel::FindDestinationItem(const QString& strLayerName, KVRQTreeWidgetItem*& pDestItem,
                                             KVRQTreeWidgetItem* pStartItem) const
{
    if (!pStartItem)
        return;
    KVRQTreeWidgetItem* dest = nullptr;
    const int startKind = pStartItem->GetType();
    if (startKind == KVRIK_SCENE_ROOT)
        dest = m_pMyPlaceItem;
    else if (startKind == KVRIK_FEATURE_LAYER || startKind == KVRIK_FOLDER)
        dest = pStartItem;
    else
        dest = FindLayerOrFolderItem(pStartItem->parent(), true);

    // A folder chosen as the start is kept even in a KML layer. From the layer item itself, the
    // root folder is taken if it is the first child; a layer without one keeps the layer item.
    if (EndsWithKml(strLayerName) && startKind != KVRIK_FOLDER) {
        if (!dest)
            return;
        // A KML layer keeps its features in its root folder.
        if (dest->GetType() != KVRIK_FOLDER && KindOf(dest->child(0)) == KVRIK_FOLDER)
            dest = dest->child(0);
    }
    if (dest)
        pDestItem = dest;
}

} // namespace KVR
