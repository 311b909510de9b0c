#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "dialog/kvrpropertydialogtype.h"
#include "model/kvrint64.h"
#include "ekpoint.h"
#include "ekstring.h"
#include "widget/kvrexptreewidget.h"

namespace EKC {
class EKFeature;
class EKFeatureArray;
class EKGeoPolygon3D;
class EKLayer;
class EKMarkup;
class EKTerrain;
} // namespace EKC

namespace KVR {

// Connected by signature with the engine types as written here.
using EKC::EKFeature;
using EKC::EKLayer;
using EKC::EKPoint2i;
using EKC::EKTerrain;

class KVRCloudDialog;
class KVREngine;
class KVRLayerTool;
class KVRQTreeWidgetItem;
class KVRRenderWidget;
class KVRSceneTreeContextMenu;
class KVRShpPropertyDialog;
class KVRTreeWidgetModel;
class KVRTreeWidgetTool;

// The scene data tree of the left panel: the four fixed roots, my places, what is loaded at
// start and the workspace file.
class KVRSceneDataTreeWidget : public KVRExpTreeWidget
{
    Q_OBJECT

public:
    explicit KVRSceneDataTreeWidget(QWidget* parent = nullptr);
    ~KVRSceneDataTreeWidget() override;

    void SetEngine(KVREngine* pEngine);
    void SetRenderWidget(KVRRenderWidget* pRenderWidget);

    // The start-up load; nothing happens before the engine is set.
    void InitUserCofig();
    // Loads or creates Myplace.kml and moves older my-places and cloud data into it.
    void AddMyLocationLayer();
    // Items for the scene's layers and terrains; entries whose files are gone leave the scene.
    void AddProjectDataNode();
    // The ".zrc" files of the map-source folder named like the default maps.
    void LoadDefaultLayers();
    void AddOnlineLayerFile(const QString& strPath);
    void AddOnlineTerrainFile(const QString& strPath);

    // The current item, or the my-places item when none is current.
    KVRQTreeWidgetItem* GetCurrentItem() const;
    // The first item from pStartItem on (itself included) whose data is pData; null when none.
    KVRQTreeWidgetItem* GetItemByData(void* pData, QTreeWidgetItem* pStartItem) const;
    KVRQTreeWidgetItem* GetItemByLayer(EKLayer* pLayer) const;
    void LoadDataFiles(const QStringList& strPathList);
    // Adds the features to the item's layer, each with an item below pItem.
    void AddFeaturesToNode(KVRQTreeWidgetItem* pItem, const EKC::EKFeatureArray& features);
    // A new folder below the item, chosen by its kind; nothing for the scene root.
    void AddFolderToItem(KVRQTreeWidgetItem* pItem);
    void AddFolderToFolder(KVRQTreeWidgetItem* pItem, int& nCount);
    void AddFolderToLayer(KVRQTreeWidgetItem* pItem, int& nCount);
    // Starts in-place renaming of the item.
    void RenameTreeItem(QTreeWidgetItem* pItem);

    KVRSceneTreeContextMenu* GetSceneTreeContextMenu() const { return m_pSceneTreeContextMenu.get(); }
    KVRTreeWidgetModel* GetTreeModel() const { return m_pTreeWidgetModel; }
    KVRQTreeWidgetItem* GetSceneRootItem() const { return m_pSceneRootItem; }
    KVRQTreeWidgetItem* GetMyPlaceItem() const { return m_pMyPlaceItem; }
    KVRQTreeWidgetItem* GetLayerRootItem() const { return m_pLayerRootItem; }
    KVRQTreeWidgetItem* GetTerrainRootItem() const { return m_pTerrainRootItem; }
    EKLayer* GetMyPlaceLayer() const { return m_pMyPlaceLayer; }

    // Path of the user's workspace file, in the local code page.
    EKC::EKString GetProjectPath() const { return m_strProjectPath; }
    // Writes the workspace, then my places; false when the workspace could not be written.
    bool SaveProjectFile(const QString& strPath);
    void SaveLayers(EKC::EKMarkup& markup);
    void SaveTerrains(EKC::EKMarkup& markup);
    // False only when the file is unreadable or not a workspace; the engine reads its sections.
    bool LoadProjectFile(const EKC::EKString& strFile, const EKC::EKString& strBasePath);
    // Reads a workspace file or address into the scene and rebuilds the tree.
    bool OpenProjectFile(const QString& strPath);

    // Whether a layer belongs in the workspace file: not a server layer, not read from the
    // network, not my places.
    static bool IsLayerWrittenToWorkspace(const EKC::EKString& strCaption, const EKC::EKString& strAlias,
                                          const EKC::EKString& strDataPath);
    static bool IsTerrainWrittenToWorkspace(const EKC::EKString& strAlias);
    // The local file name a downloaded workspace is kept under.
    static QString DownloadFileName(const QString& strUrl);
    // True for a ".gws" file that parses and has a GlobeWorkSpace element.
    static bool IsWorkspaceFile(const QString& strPath);

public slots:
    // Loads the user's workspace once the engine has started.
    void SlotLoadUserData();
    void SlotOpenProject();
    void SlotSaveProject();
    void SlotSaveProjectAs();

    void SlotRightMouseMenu(const QPoint& pos);
    void SlotDoubleClickedEventHandle(QTreeWidgetItem* pItem, int nColumn);
    void SlotItemClickedEventHandle(QTreeWidgetItem* pItem, int nColumn);
    void SlotItemSelectionChanged();
    void SlotItemCheckedChangedEventHandle(QTreeWidgetItem* pItem);
    void SlotItemNameChanged(QTreeWidgetItem* pItem);
    void SlotShowProjectionConfigDialog(QString strFile, bool bShowDefaulEPSG = false);
    void SlotSetCurItem(KVRQTreeWidgetItem* pItem);
    void SlotAddDragDropModel(QStringList strModelPathList, EKPoint2i pntTmp);
    void SlotAddNetLayer(EKLayer* pLayer);
    void SlotAddNetTerrain(EKTerrain* pTerrain);
    void SlotAddDragDropFile(QStringList strFileList, EKPoint2i pntTmp);
    // Files a search result under my places' first folder; takes the feature.
    void SlotAddFeatureToMyPlace(EKFeature* pFeature);

    // Start a new line, polygon or model and ask for its property dialog.
    void SlotAddLine();
    void SlotAddPolygon();
    void SlotAddModel();
    void SlotSetCurrentItemByFeature(EKC::EKFeature* pFeature);
    // Names the my-places node after the user while logged in.
    void SlotCloudLayerNodeChanged(int nLoginState, QString strUserName);
    void SlotShowFeatureProperty();
    void SlotShowFeatureProperty(EKC::EKFeature* pFeature);
    void SlotDeleteItemByFeature(EKC::EKFeature* pFeature);
    void SlotSetSelectFeature(EKC::EKFeature* pFeature);
    void SlotSetCurrentFeatureHighLight(EKC::EKFeature* pFeature);
    void SlotShowPointCloudDialog();
    void SlotCancelItem();
    void SlotCurrentItemState(Qt::CheckState state);
    void SlotAddBufferDataToNode(QString strNodename, EKFeature* pFeature);
    void SlotAddMarker(EKC::EKPoint3d pntMarker, bool bAltitudeMode);
    void SlotAddRectangle(EKC::EKGeoPolygon3D* pPolygon);
    void SlotTreeItemSynByItemCheckedChanged(QTreeWidgetItem* pItem);
    // Commands on the current item.
    void SlotCopyItem();
    void SlotCutItem();
    void SlotSaveAs();
    void SlotDeleteItem();

    // Commands
    // A new folder below the current item; nothing on the scene root.
    void SlotAddFeatureFolder();
    // A point-cloud model feature (its address in nEngineData) into my places.
    void SlotAddPointCloudModel(QString text, KVR_INT64 nEngineData);
    void SlotAddDataToLayer(QStringList strLayerPathList);
    void SlotAddDataToTerrain(QStringList strTerrainPathList);
    void SlotAddLayerByFilter(QString strFilter, QString strTitle = QStringLiteral("打开"));
    void SlotAddTerrianByFilter(QString strFilter);
    // Layers or terrains, by the context-menu action that sent it.
    void SlotAddLayerOrTerrian();
    void SlotCreateLayer();
    // An item for a layer another part of the viewer made.
    void SlotAddLayer(EKLayer* pLayer);
    void SlotAddQingxieDataToLayer(QString path, float opacity, double maxHei, double minHei);
    void SlotShowFeatureFolderDialog();
    void SlotShowLayerPropertyProperty();
    // The attribute table, one at a time.
    void SlotShowShpLayerProperty();
    // The attribute table was destroyed.
    void SlotShpLayerPropertyDialog();
    void SlotOpenCADRectifyDialog(QString strCADFilePath);
    void SlotCreateBuffer();
    void SlotShowCloudDialog();
    // Uploads the current layer or feature through a hidden cloud dialog.
    void SlotShowCloudTargetLayerDialog();

signals:
    void SignalShowProperty(KVRSceneDataTreeWidget* pTree, KVRPropertyDialogType type);
    void SignalShowPointCloudDialog();
    void SignalShowModelMarkerProperty(KVRSceneDataTreeWidget* pTree, KVRPropertyDialogType type,
                                       EKC::EKPoint3d pntMarker, bool bAltitudeMode);
    void SignalShowRectangleProperty(KVRSceneDataTreeWidget* pTree, KVRPropertyDialogType type,
                                     EKC::EKGeoPolygon3D* pPolygon);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);
    void SignalSetGUIEnabled(bool bEnabled);
    // While set, the 3D view's context menu leaves out the object actions.
    void SignalRemoveRightActions(bool bRemove);
    void SignalSendScreenPoint(EKPoint2i pntTmp);
    void SignalUpdateHighLightFeature(EKFeature* pFeature);
    void SignalItemNameChanged(QTreeWidgetItem* pItem);

protected:
    // Saves the my-places layer; the migration deletes older files only when this succeeds.
    virtual bool SaveMyPlaces();

private:
    void InitRootItems();
    // The project actions; the other actions are wired with the tree interaction.
    void ConnectContextMenu();
    // Moves the features of an older data file into my places; false when the file did not load.
    bool MigrateOldPlaces(const EKC::EKString& strPath, QTreeWidgetItem* pTargetItem);
    void PostRecord(const QString& strOperation, const QString& strStatus);

    // Commands
    // The actions whose slots draw, add data or open dialogs.
    void ConnectCommandActions();
    // A new, still empty feature item of the kind in the current layer or folder.
    void BeginFeatureItem(int nKind, KVRPropertyDialogType type);
    // The checked, empty item a marker or rectangle drawing fills, made current; null when the
    // layer is hidden (onRefused runs before the user is told).
    KVRQTreeWidgetItem* AddDrawnItem(int nKind, const char* iconPath, const std::function<void()>& onRefused);
    // The layer of the current feature item, made editable and the destination of new features.
    void PrepareCurrentFeatureLayer(KVRQTreeWidgetItem* pItem);
    // A new checked layer item with the layer's show name at the top of the layer root.
    KVRQTreeWidgetItem* AddLayerItemOnTop(EKLayer* pLayer);
    void FlyToLayerItem(KVRQTreeWidgetItem* pItem);
    void LoadChosenFiles(const QString& strFilter, const QString& strTitle, bool bTerrain);
    // A cloud dialog on this tree with the interface disabled; page 0 for the 查看云端数据 action.
    KVRCloudDialog* NewCloudDialog();

    EKLayer* m_pMyPlaceLayer = nullptr;
    std::unique_ptr<KVRSceneTreeContextMenu> m_pSceneTreeContextMenu;
    EKC::EKString m_strProjectPath;
    KVREngine* m_pEngine = nullptr;
    QWidget* m_pOwnerWidget = nullptr;
    KVRQTreeWidgetItem* m_pSceneRootItem = nullptr;
    KVRQTreeWidgetItem* m_pMyPlaceItem = nullptr;
    KVRQTreeWidgetItem* m_pLayerRootItem = nullptr;
    KVRQTreeWidgetItem* m_pTerrainRootItem = nullptr;
    QTreeWidgetItem* m_pDragHoverItem = nullptr;
    QColor m_normalBackground;
    QColor m_hoverBackground;
    KVRShpPropertyDialog* m_pShpPropertyDialog = nullptr;
    QString m_strRoadLabelMapName;
    QString m_strImageMapName;
    QString m_strSatelliteMapName;
    QString m_strTerrainMapName;
    QTreeWidgetItem* m_pRenameItem = nullptr;
    KVRTreeWidgetModel* m_pTreeWidgetModel = nullptr;
    KVRLayerTool* m_pLayerTool = nullptr;
    KVRTreeWidgetTool* m_pTreeWidgetTool = nullptr;
    KVRRenderWidget* m_pRenderWidget = nullptr;
};

} // namespace KVR
