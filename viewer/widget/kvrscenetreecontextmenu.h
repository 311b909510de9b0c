#pragma once

#include "tool/kvrtreewidgettool.h"

#include <memory>

class QAction;
class QMenu;

namespace KVR {

class KVRQTreeWidgetItem;
class KVRTreeWidgetModel;

// The scene tree's right-click menu: one menu, the 添加 sub-menu and the actions, filled per
// item kind. The tree connects the actions once and rebuilds the menu on every right click;
// the actions persist, so enabled states (粘贴) carry over between clicks. Owns the menus and
// the actions (created without a parent).
class KVRSceneTreeContextMenu
{
public:
    // Creates every action, fills 添加 and disables 粘贴 until the tree's first copy.
    KVRSceneTreeContextMenu();
    ~KVRSceneTreeContextMenu();
    KVRSceneTreeContextMenu(const KVRSceneTreeContextMenu&) = delete;
    KVRSceneTreeContextMenu& operator=(const KVRSceneTreeContextMenu&) = delete;

    // The model whose my-places item is looked up at every build; not owned, may be null.
    void SetTreeModel(KVRTreeWidgetModel* pModel) { m_pModel = pModel; }
    QMenu* GetMenu() const { return m_pMenu.get(); }

    // Appends the actions for the item's kind; the menu is not cleared first. A null item or a
    // kind outside 1 to 75 appends nothing.
    void BuildForItem(KVRQTreeWidgetItem* pItem);
    // Appends 移除图层 (the menu of a multiple selection).
    void AddRemoveLayerAction();

    QAction* GetAddMarkerAction() const { return m_pAddMarker.get(); }
    QAction* GetAddLineAction() const { return m_pAddLine.get(); }
    QAction* GetAddPolygonAction() const { return m_pAddPolygon.get(); }
    QAction* GetAddFolderAction() const { return m_pAddFolder.get(); }
    QAction* GetAddModelAction() const { return m_pAddModel.get(); }
    QAction* GetOpenProjectAction() const { return m_pOpenProject.get(); }
    QAction* GetSaveProjectAction() const { return m_pSaveProject.get(); }
    QAction* GetSaveProjectAsAction() const { return m_pSaveProjectAs.get(); }
    QAction* GetAddLayerAction() const { return m_pAddLayer.get(); }
    QAction* GetAddTerrainAction() const { return m_pAddTerrain.get(); }
    QAction* GetLayerToTopAction() const { return m_pLayerToTop.get(); }
    QAction* GetLayerToBottomAction() const { return m_pLayerToBottom.get(); }
    QAction* GetMoveLayerUpAction() const { return m_pMoveLayerUp.get(); }
    QAction* GetMoveLayerDownAction() const { return m_pMoveLayerDown.get(); }
    QAction* GetTerrainToTopAction() const { return m_pTerrainToTop.get(); }
    QAction* GetTerrainToBottomAction() const { return m_pTerrainToBottom.get(); }
    QAction* GetMoveTerrainUpAction() const { return m_pMoveTerrainUp.get(); }
    QAction* GetMoveTerrainDownAction() const { return m_pMoveTerrainDown.get(); }
    QAction* GetLayerPropertyAction() const { return m_pLayerProperty.get(); }
    QAction* GetOpenAttributeTableAction() const { return m_pOpenAttributeTable.get(); }
    QAction* GetUploadAction() const { return m_pUpload.get(); }
    QAction* GetRemoveLayerAction() const { return m_pRemoveLayer.get(); }
    QAction* GetRemoveTerrainAction() const { return m_pRemoveTerrain.get(); }
    QAction* GetDeleteAction() const { return m_pDelete.get(); }
    QAction* GetDeleteContentAction() const { return m_pDeleteContent.get(); }
    QAction* GetPropertyStyleAction() const { return m_pPropertyStyle.get(); }
    QAction* GetRenameAction() const { return m_pRename.get(); }
    QAction* GetRotateAroundAction() const { return m_pRotateAround.get(); }
    QAction* GetCreateBufferAction() const { return m_pCreateBuffer.get(); }
    QAction* GetViewCloudDataAction() const { return m_pViewCloudData.get(); }
    QAction* GetPropertyEditAction() const { return m_pPropertyEdit.get(); }
    // 另存为 of layers and features; folders have their own (GetSaveFolderAsAction).
    QAction* GetSaveAsAction() const { return m_pSaveAs.get(); }
    QAction* GetFlyAlongLineAction() const { return m_pFlyAlongLine.get(); }
    QAction* GetCopyAction() const { return m_pCopy.get(); }
    QAction* GetCutAction() const { return m_pCut.get(); }
    QAction* GetPasteAction() const { return m_pPaste.get(); }
    QAction* GetCreateLayerAction() const { return m_pCreateLayer.get(); }
    QAction* GetSaveFolderAsAction() const { return m_pSaveFolderAs.get(); }

private:
    void AddLayerOrderActions();
    void AddFeatureLayerActions(KVRQTreeWidgetItem* pItem, bool bMyPlaces);
    void AddFeatureActions(KVRQTreeWidgetItem* pItem, int nKind);
    // The my-places layer: the object of the model's my-places item; null without a model.
    void* MyPlacesLayer() const;

    KVRTreeWidgetModel* m_pModel = nullptr;
    KVRTreeWidgetTool m_treeTool;
    std::unique_ptr<QMenu> m_pMenu;
    std::unique_ptr<QMenu> m_pAddMenu;
    std::unique_ptr<QAction> m_pAddMarker;
    std::unique_ptr<QAction> m_pAddLine;
    std::unique_ptr<QAction> m_pAddPolygon;
    std::unique_ptr<QAction> m_pAddFolder;
    std::unique_ptr<QAction> m_pAddModel;
    std::unique_ptr<QAction> m_pOpenProject;
    std::unique_ptr<QAction> m_pSaveProject;
    std::unique_ptr<QAction> m_pSaveProjectAs;
    std::unique_ptr<QAction> m_pAddLayer;
    std::unique_ptr<QAction> m_pAddTerrain;
    std::unique_ptr<QAction> m_pLayerToTop;
    std::unique_ptr<QAction> m_pLayerToBottom;
    std::unique_ptr<QAction> m_pMoveLayerUp;
    std::unique_ptr<QAction> m_pMoveLayerDown;
    std::unique_ptr<QAction> m_pTerrainToTop;
    std::unique_ptr<QAction> m_pTerrainToBottom;
    std::unique_ptr<QAction> m_pMoveTerrainUp;
    std::unique_ptr<QAction> m_pMoveTerrainDown;
    std::unique_ptr<QAction> m_pLayerProperty;
    std::unique_ptr<QAction> m_pOpenAttributeTable;
    std::unique_ptr<QAction> m_pUpload;
    std::unique_ptr<QAction> m_pRemoveLayer;
    std::unique_ptr<QAction> m_pRemoveTerrain;
    std::unique_ptr<QAction> m_pDelete;
    std::unique_ptr<QAction> m_pDeleteContent;
    std::unique_ptr<QAction> m_pPropertyStyle;
    std::unique_ptr<QAction> m_pRename;
    std::unique_ptr<QAction> m_pRotateAround;
    std::unique_ptr<QAction> m_pCreateBuffer;
    std::unique_ptr<QAction> m_pViewCloudData;
    std::unique_ptr<QAction> m_pPropertyEdit;
    std::unique_ptr<QAction> m_pSaveAs;
    std::unique_ptr<QAction> m_pFlyAlongLine;
    std::unique_ptr<QAction> m_pCopy;
    std::unique_ptr<QAction> m_pCut;
    std::unique_ptr<QAction> m_pPaste;
    std::unique_ptr<QAction> m_pCreateLayer;
    std::unique_ptr<QAction> m_pSaveFolderAs;
};

} // namespace KVR
