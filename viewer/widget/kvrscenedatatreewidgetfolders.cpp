// Features handed to an item, and new folders.
#include "widget/kvrscenedatatreewidget.h"

#include <QDebug>
#include <QFileInfo>

#include "model/kvrtreewidgetmodel.h"
#include "tool/kvrlayertool.h"
#include "tool/kvrtreewidgettool.h"
#include "widget/kvrqtreewidgetitem.h"
#include "widget/kvrtreeitemkinds.h"

#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekfeaturefolder.h"
#include "ekgeometry.h"
#include "eklayer.h"

using namespace EKC;

namespace KVR {

namespace {

// Shared by every new folder of the run.
int g_nNewFolderCount = 1;

// The counter is raised after use, so the first folder ends in _1 and the next in _2, whichever
// layers they go to. A number is spent even when the folder is then refused.
QString NextFolderName(int& nCount)
{
    return QStringLiteral("未命名文件夹_%1").arg(nCount++);
}

// The caller owns the folder until a layer takes it, and must pass it through Stored to settle
// that.
EKFeatureFolder* NewFolder(const QString& strName)
{
    auto* folder = new EKFeatureFolder();
    folder->SetName(EKString(strName.toLocal8Bit().constData()));
    return folder;
}

// Frees a folder the layer did not take; true when it took it.
bool Stored(EKFeatureFolder* pFolder)
{
    // A folder still floating after the add call belongs to no layer. When this returns false the
    // object is gone and the caller must not touch its pointer.
    if (!pFolder->IsFloating())
        return true;
    delete pFolder;
    return false;
}

} // namespace

// Hands each feature to the item's layer and adds a row for markers, polylines and polygons. Null
// features are skipped.
void KVRSceneDataTreeWidget::AddFeaturesToNode(KVRQTreeWidgetItem* pItem, const EKFeatureArray& features)
{
    if (!pItem)
        return;
    // My places has its layer in a member; for other items the layer is looked up from the item.
    EKLayer* layer = pItem == m_pMyPlaceItem ? m_pMyPlaceLayer : m_pTreeWidgetTool->GetItemLayer(pItem);
    if (!layer)
        return;
    for (int i = 0; i < int(features.GetSize()); ++i) {
        EKFeature* feature = features[i];
        if (!feature)
            continue;
        // The name is read first: a feature the layer refuses may be freed with the call.
        EKGeometry* geometry = feature->GetGeometry();
        const int geometryType = geometry ? geometry->GetType() : 0;
        const QString name = geometry ? QString::fromLocal8Bit(geometry->GetName().Cstr()) : QString();
        m_pTreeWidgetModel->AddFeatureToLayer(pItem, feature, layer, false);
        const char* icon = nullptr;
        int kind = KVRIK_NONE;
        switch (geometryType) {
        case EKGeometry::GEO_MARKER:
            icon = KVRTreeWidgetTool::MarkerIconPath;
            kind = KVRIK_MARKER;
            break;
        case EKGeometry::GEO_POLYLINE:
            icon = KVRTreeWidgetTool::LineIconPath;
            kind = KVRIK_POLYLINE;
            break;
        case EKGeometry::GEO_POLYGON:
            icon = KVRTreeWidgetTool::PolygonIconPath;
            kind = KVRIK_POLYGON;
            break;
        default:
            // This continues the for loop, not just the switch: a feature of another geometry type
            // has been handed to the layer but gets no row.
            continue;
        }
        KVRQTreeWidgetItem* item =
            m_pTreeWidgetTool->AddTreeItemIcon(pItem, name, QIcon(QString::fromLatin1(icon)), true);
        item->SetType(kind);
        item->SetData(feature);
        // Each new row becomes current in turn, so the last one added ends up selected.
        setCurrentItem(item);
    }
}

// Climbs from the item itself and stops at the nearest folder or feature layer. From a marker
// inside a folder the folder is met first and takes the new one; from a marker directly in a
// layer, the layer does. Reaching the scene root or the top adds nothing.
void KVRSceneDataTreeWidget::AddFolderToItem(KVRQTreeWidgetItem* pItem)
{
    for (QTreeWidgetItem* current = pItem; current; current = current->parent()) {
        auto* item = dynamic_cast<KVRQTreeWidgetItem*>(current);
        const int kind = item ? item->GetType() : KVRIK_NONE;
        if (kind == KVRIK_FOLDER) {
            AddFolderToFolder(item, g_nNewFolderCount);
            return;
        }
        if (kind == KVRIK_FEATURE_LAYER) {
            AddFolderToLayer(item, g_nNewFolderCount);
            return;
        }
        if (kind == KVRIK_SCENE_ROOT)
            return;
    }
}

void KVRSceneDataTreeWidget::AddFolderToFolder(KVRQTreeWidgetItem* pItem, int& nCount)
{
    if (!pItem)
        return;
    const QString name = NextFolderName(nCount);
    KVRQTreeWidgetItem* layerItem = m_pTreeWidgetModel->FindLayerOrFolderItem(pItem, false);
    auto* layer = layerItem ? static_cast<EKLayer*>(layerItem->GetData()) : nullptr;
    auto* parentFolder = static_cast<EKFeatureFolder*>(pItem->GetData());
    EKFeatureFolder* folder = NewFolder(name);
    // If the layer or the parent folder is missing, the new folder is never handed over, stays
    // floating and is freed by Stored below.
    if (layer && parentFolder)
        layer->AddFeature2Folder(parentFolder, folder);
    if (!Stored(folder)) {
        qWarning().noquote() << QStringLiteral("文件夹下添加文件夹失败");
        return;
    }
    KVRQTreeWidgetItem* item = m_pTreeWidgetTool->AddTreeItem(pItem, name, KVRTreeWidgetTool::FolderIconPath, true);
    item->SetType(KVRIK_FOLDER);
    item->SetData(folder);
    item->SetDragEnabled(false);
    item->SetDropEnabled(false);
    RenameTreeItem(item);
    if (m_pLayerTool)
        m_pLayerTool->SaveLayer(layer);
}

// Adds the folder either inside the layer's root folder or directly to the layer, depending on the
// kind of layer. The row is created only after the layer has taken the folder.
void KVRSceneDataTreeWidget::AddFolderToLayer(KVRQTreeWidgetItem* pItem, int& nCount)
{
    if (!pItem)
        return;
    const QString name = NextFolderName(nCount);
    auto* layer = static_cast<EKLayer*>(pItem->GetData());
    if (!layer)
        return;
    // The suffix is lowered first, so "Roads.KML" and "roads.kml" are treated alike.
    const QString suffix = QFileInfo(QString::fromLocal8Bit(layer->GetName().Cstr())).suffix().toLower();
    // My places, KML and KMZ layers keep a single root folder: their first folder goes to the
    // layer itself, later ones inside that first folder. Other layers take each new folder
    // directly.
    const bool oneRootFolder =
        layer == m_pMyPlaceLayer || suffix == QLatin1String("kml") || suffix == QLatin1String("kmz");
    // Only the first child can count as the root folder. If it is a marker, say, the layer is
    // treated as having none and takes the folder directly.
    KVRQTreeWidgetItem* rootFolderItem = pItem->child(0);
    if (rootFolderItem && rootFolderItem->GetType() != KVRIK_FOLDER)
        rootFolderItem = nullptr;

    EKFeatureFolder* folder = NewFolder(name);
    QTreeWidgetItem* parentItem = nullptr;
    if (oneRootFolder && rootFolderItem) {
        layer->AddFeature2Folder(static_cast<EKFeatureFolder*>(rootFolderItem->GetData()), folder);
        parentItem = rootFolderItem;
    } else {
        layer->AddFeature(folder);
        // The row's parent is looked up from the current item, which is also where the climb began
        // when SlotAddFeatureFolder made the call.
        parentItem = m_pTreeWidgetModel->FindLayerOrFolderItem(GetCurrentItem(), true);
    }
    // Stored stands first in the test so that a refused folder is freed even when there is no
    // parent row.
    if (!Stored(folder) || !parentItem)
        return;
    KVRQTreeWidgetItem* item = m_pTreeWidgetTool->AddTreeItem(parentItem, name, KVRTreeWidgetTool::FolderIconPath, true);
    item->SetType(KVRIK_FOLDER);
    item->SetData(folder);
    item->SetDragEnabled(false);
    item->SetDropEnabled(false);
    RenameTreeItem(item);
    layer->Save();
}

} // namespace KVR
