/*
 * Fills one long-lived right-click menu with the actions that suit a scene tree item. The
 * constructor creates the menus and actions once; BuildForItem then picks a set by the item's kind
 * and appends it, leaving feature layers and features to two helpers that also ask whether the
 * my-places layer is involved. Since code here only appends, the caller has to empty the menu
 * between builds. Triggers are not connected here either: other code reaches the actions through
 * the getters.
 */
#include "widget/kvrscenetreecontextmenu.h"

#include "model/kvrtreewidgetmodel.h"
#include "widget/kvrqtreewidgetitem.h"
#include "widget/kvrtreeitemkinds.h"

#include "eklayer.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

namespace KVR {

namespace {

// The action gets no QObject parent, so the returned pointer is its sole owner and clearing a menu
// that shows it does not delete it.
std::unique_ptr<QAction> NewAction(const QString& strText)
{
    return std::make_unique<QAction>(strText, nullptr);
}

// The attribute table reads shapefiles only.
bool IsShapefileLayer(EKC::EKLayer* pLayer)
{
    // A null layer counts as not a shapefile, so callers can pass a lookup result unchecked.
    if (!pLayer)
        return false;
    // The layer name is read as a UTF-8 file path and only its last suffix counts, in any letter
    // case: "roads.SHP" matches, "roads.shp.zip" yields "zip" and does not. The file itself is not
    // opened.
    const QString strName = QString::fromUtf8(pLayer->GetName().Cstr());
    return !strName.isEmpty() && QFileInfo(strName).suffix().compare("shp", Qt::CaseInsensitive) == 0;
}

} // namespace

KVRSceneTreeContextMenu::KVRSceneTreeContextMenu()
{
    m_pMenu = std::make_unique<QMenu>();
    m_pAddMenu = std::make_unique<QMenu>(QStringLiteral("添加"));
    m_pAddMarker = NewAction(QStringLiteral("地标"));
    m_pAddLine = NewAction(QStringLiteral("矢量线"));
    m_pAddPolygon = NewAction(QStringLiteral("矢量面"));
    m_pAddFolder = NewAction(QStringLiteral("文件夹"));
    m_pAddModel = NewAction(QStringLiteral("模型"));
    m_pOpenProject = NewAction(QStringLiteral("打开工程文件"));
    m_pSaveProject = NewAction(QStringLiteral("保存工程文件"));
    m_pSaveProjectAs = NewAction(QStringLiteral("另存工程文件"));
    m_pAddLayer = NewAction(QStringLiteral("添加图层"));
    m_pAddTerrain = NewAction(QStringLiteral("添加地形"));
    m_pLayerToTop = NewAction(QStringLiteral("置顶图层"));
    m_pLayerToBottom = NewAction(QStringLiteral("置底图层"));
    m_pMoveLayerUp = NewAction(QStringLiteral("上移图层"));
    m_pMoveLayerDown = NewAction(QStringLiteral("下移图层"));
    m_pTerrainToTop = NewAction(QStringLiteral("置顶地形"));
    m_pTerrainToBottom = NewAction(QStringLiteral("置底地形"));
    m_pMoveTerrainUp = NewAction(QStringLiteral("上移地形"));
    m_pMoveTerrainDown = NewAction(QStringLiteral("下移地形"));
    m_pLayerProperty = NewAction(QStringLiteral("图层属性"));
    m_pOpenAttributeTable = NewAction(QStringLiteral("打开属性表"));
    m_pUpload = NewAction(QStringLiteral("上传"));
    m_pRemoveLayer = NewAction(QStringLiteral("移除图层"));
    m_pRemoveTerrain = NewAction(QStringLiteral("移除地形"));
    m_pDelete = NewAction(QStringLiteral("删除"));
    m_pDeleteContent = NewAction(QStringLiteral("删除内容"));
    m_pPropertyStyle = NewAction(QStringLiteral("属性/样式"));
    m_pRename = NewAction(QStringLiteral("重命名"));
    m_pRotateAround = NewAction(QStringLiteral("绕对象旋转"));
    m_pCreateBuffer = NewAction(QStringLiteral("创建缓冲区"));
    m_pViewCloudData = NewAction(QStringLiteral("查看云端数据"));
    m_pPropertyEdit = NewAction(QStringLiteral("属性/编辑"));
    m_pSaveAs = NewAction(QStringLiteral("另存为"));
    m_pFlyAlongLine = NewAction(QStringLiteral("沿线飞行"));
    m_pCopy = NewAction(QStringLiteral("复制"));
    m_pCut = NewAction(QStringLiteral("剪切"));
    m_pPaste = NewAction(QStringLiteral("粘贴"));
    m_pCreateLayer = NewAction(QStringLiteral("创建图层"));
    // Same caption as m_pSaveAs but a separate object, so a trigger tells a folder export from
    // that of a layer or feature.
    m_pSaveFolderAs = NewAction(QStringLiteral("另存为"));

    // The sub-menu is filled just once. Builds add it to the main menu as a whole, and addMenu
    // leaves ownership with m_pAddMenu.
    m_pAddMenu->addAction(m_pAddMarker.get());
    m_pAddMenu->addAction(m_pAddLine.get());
    m_pAddMenu->addAction(m_pAddPolygon.get());
    m_pAddMenu->addAction(m_pAddFolder.get());
    m_pAddMenu->addAction(m_pAddModel.get());
    // Nothing to paste until the tree copies something.
    m_pPaste->setEnabled(false);
}

// Defined here because the header only forward-declares QMenu and QAction, and unique_ptr needs
// the complete types to delete them. Members die in reverse order, so the actions go first and
// detach themselves from menus that still exist.
KVRSceneTreeContextMenu::~KVRSceneTreeContextMenu() = default;

// The result serves as an identity to compare pointers with. Null means no model, no my-places
// item or an item without data, so callers must rule out null before comparing.
void* KVRSceneTreeContextMenu::MyPlacesLayer() const
{
    KVRQTreeWidgetItem* pMyPlaceItem = m_pModel ? m_pModel->GetMyPlaceItem() : nullptr;
    return pMyPlaceItem ? pMyPlaceItem->GetData() : nullptr;
}

void KVRSceneTreeContextMenu::AddRemoveLayerAction()
{
    m_pMenu->addAction(m_pRemoveLayer.get());
}

// Shared by the layer kinds that can be reordered; the entries run from top to bottom in the
// direction they move the layer. Terrains have their own four actions.
void KVRSceneTreeContextMenu::AddLayerOrderActions()
{
    m_pMenu->addAction(m_pLayerToTop.get());
    m_pMenu->addAction(m_pMoveLayerUp.get());
    m_pMenu->addAction(m_pMoveLayerDown.get());
    m_pMenu->addAction(m_pLayerToBottom.get());
}

void KVRSceneTreeContextMenu::BuildForItem(KVRQTreeWidgetItem* pItem)
{
    if (!pItem)
        return;
    const int nKind = pItem->GetType();
    // This bounds the kind at both ends, which lets the default branch below test the lower
    // feature limit alone.
    if (nKind < KVRIK_SCENE_ROOT || nKind > KVRIK_FEATURE_LAST)
        return;

    QMenu* menu = m_pMenu.get();
    switch (nKind) {
    case KVRIK_SCENE_ROOT:
        menu->addAction(m_pSaveProject.get());
        menu->addAction(m_pSaveProjectAs.get());
        menu->addAction(m_pOpenProject.get());
        return;
    case KVRIK_LAYER_ROOT:
        menu->addAction(m_pAddLayer.get());
        menu->addAction(m_pCreateLayer.get());
        return;
    case KVRIK_TERRAIN_ROOT:
        menu->addAction(m_pAddTerrain.get());
        return;
    // These kinds add nothing, so a menu that was empty before the call stays empty and the caller
    // can check for that.
    case KVRIK_NET_LAYER:
    case KVRIK_NET_TERRAIN:
    case KVRIK_DATA_LAYER:
    case 16: // never assigned
        return;
    case KVRIK_ZRC_LAYER:
    case KVRIK_IMAGE_LAYER:
    case KVRIK_MODEL_LAYER:
    case KVRIK_POINTCLOUD_LAYER:
        menu->addAction(m_pRemoveLayer.get());
        menu->addAction(m_pLayerProperty.get());
        AddLayerOrderActions();
        return;
    // Like the layer kinds above, but without the property entry.
    case KVRIK_FEATURE_CACHE_LAYER:
        menu->addAction(m_pRemoveLayer.get());
        AddLayerOrderActions();
        return;
    case KVRIK_ZRC_TERRAIN:
    case KVRIK_FILE_TERRAIN:
        menu->addAction(m_pRemoveTerrain.get());
        menu->addAction(m_pTerrainToTop.get());
        menu->addAction(m_pMoveTerrainUp.get());
        menu->addAction(m_pMoveTerrainDown.get());
        menu->addAction(m_pTerrainToBottom.get());
        return;
    case 8: // never assigned; treated as a feature layer
    case KVRIK_FEATURE_LAYER: {
        void* pMyPlaces = MyPlacesLayer();
        // The null test matters: without it, an item with no data would equal a missing my-places
        // layer and get the my-places menu.
        AddFeatureLayerActions(pItem, pMyPlaces && pItem->GetData() == pMyPlaces);
        return;
    }
    case KVRIK_FOLDER:
        menu->addMenu(m_pAddMenu.get());
        menu->addSeparator();
        menu->addAction(m_pCut.get());
        menu->addAction(m_pCopy.get());
        menu->addAction(m_pPaste.get());
        menu->addAction(m_pSaveFolderAs.get());
        menu->addAction(m_pRename.get());
        menu->addAction(m_pDelete.get());
        menu->addAction(m_pDeleteContent.get());
        menu->addAction(m_pPropertyStyle.get());
        return;
    case KVRIK_MODEL:
        menu->addAction(m_pCut.get());
        menu->addAction(m_pCopy.get());
        menu->addAction(m_pPaste.get());
        menu->addAction(m_pDelete.get());
        menu->addAction(m_pRename.get());
        menu->addAction(m_pPropertyEdit.get());
        menu->addAction(m_pRotateAround.get());
        return;
    // The two geometry kinds below get short menus without clipboard or property entries. Having
    // their own cases, they cannot reach AddFeatureActions through the default branch.
    case KVRIK_GEOMETRY_405:
        menu->addAction(m_pDelete.get());
        menu->addAction(m_pRename.get());
        menu->addAction(m_pRotateAround.get());
        return;
    case KVRIK_GEOMETRY_409:
        menu->addAction(m_pDelete.get());
        return;
    default:
        // Kinds without a case that lie below the feature range add nothing.
        if (nKind >= KVRIK_FEATURE_FIRST)
            AddFeatureActions(pItem, nKind);
        return;
    }
}

// The my-places layer gets a fixed menu with no entries to remove, reorder or upload it. Other
// feature layers get those, and perhaps the attribute table.
void KVRSceneTreeContextMenu::AddFeatureLayerActions(KVRQTreeWidgetItem* pItem, bool bMyPlaces)
{
    QMenu* menu = m_pMenu.get();
    if (bMyPlaces) {
        menu->addMenu(m_pAddMenu.get());
        menu->addAction(m_pPaste.get());
        menu->addSeparator();
        menu->addAction(m_pSaveAs.get());
        menu->addAction(m_pDeleteContent.get());
        menu->addAction(m_pLayerProperty.get());
        menu->addAction(m_pViewCloudData.get());
        return;
    }
    menu->addAction(m_pPaste.get());
    menu->addSeparator();
    menu->addMenu(m_pAddMenu.get());
    menu->addSeparator();
    menu->addAction(m_pUpload.get());
    menu->addSeparator();
    menu->addAction(m_pSaveAs.get());
    menu->addAction(m_pRemoveLayer.get());
    menu->addAction(m_pLayerProperty.get());
    AddLayerOrderActions();
    menu->addAction(m_pDeleteContent.get());
    // Decided anew on each build from the layer's name, so the entry appears for shapefile layers
    // alone and comes last.
    if (IsShapefileLayer(m_treeTool.GetItemLayer(pItem)))
        menu->addAction(m_pOpenAttributeTable.get());
}

// Here the feature's owning layer, not the item's own data, is compared with my places, because
// the item stands for a feature inside the layer.
void KVRSceneTreeContextMenu::AddFeatureActions(KVRQTreeWidgetItem* pItem, int nKind)
{
    QMenu* menu = m_pMenu.get();
    void* pMyPlaces = MyPlacesLayer();
    if (pMyPlaces && m_treeTool.GetItemLayer(pItem) == pMyPlaces)
        menu->addAction(m_pUpload.get());
    // Without the upload entry this separator comes first in an empty menu, where QMenu by default
    // does not draw it.
    menu->addSeparator();
    menu->addAction(m_pCut.get());
    menu->addAction(m_pCopy.get());
    menu->addAction(m_pPaste.get());
    menu->addAction(m_pDelete.get());
    // A multi-geometry loses save-as, property editing and buffer creation. Outside my places it
    // gets six entries, while a polyline gets ten, including the flight along the line.
    const bool bMulti = nKind == KVRIK_MULTI_GEOMETRY;
    if (!bMulti)
        menu->addAction(m_pSaveAs.get());
    menu->addAction(m_pRename.get());
    if (!bMulti) {
        menu->addAction(m_pPropertyEdit.get());
        menu->addAction(m_pCreateBuffer.get());
    }
    menu->addAction(m_pRotateAround.get());
    if (nKind == KVRIK_POLYLINE)
        menu->addAction(m_pFlyAlongLine.get());
}

} // namespace KVR
