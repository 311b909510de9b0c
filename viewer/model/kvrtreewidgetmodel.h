#pragma once

#include <QObject>
#include <QList>
#include <QString>
#include <QStringList>

#include "ekpoint.h"

class QTreeWidgetItem;
class QWidget;

namespace EKC {
class EKFeature;
class EKFeatureFolder;
class EKLayer;
} // namespace EKC

namespace KVR {

// Signals are connected by signature with the engine types unqualified.
using EKC::EKFeature;
using EKC::EKFeatureFolder;
using EKC::EKLayer;
using EKC::EKPoint2i;

class KVREngine;
class KVRLayerTool;
class KVRQTreeWidgetItem;
class KVRTerrainTool;
class KVRTreeWidgetTool;

// The engine side of the scene tree: loads files as layers, terrains and photo markers, and
// carries out the tree's edits (features, folders, clipboard, deletion, order, export).
class KVRTreeWidgetModel : public QObject
{
    Q_OBJECT

public:
    // A widget parent also parents the model's message boxes.
    explicit KVRTreeWidgetModel(QObject* parent = nullptr);
    ~KVRTreeWidgetModel() override;

    // Creates the layer and terrain tools; nothing loads before this.
    void SetEngine(KVREngine* pEngine);
    void SetSceneRootItem(KVRQTreeWidgetItem* pItem) { m_pSceneRootItem = pItem; }
    void SetMyPlaceItem(KVRQTreeWidgetItem* pItem) { m_pMyPlaceItem = pItem; }
    KVRQTreeWidgetItem* GetMyPlaceItem() const { return m_pMyPlaceItem; }
    void SetLayerRootItem(KVRQTreeWidgetItem* pItem) { m_pLayerRootItem = pItem; }
    void SetTerrainRootItem(KVRQTreeWidgetItem* pItem) { m_pTerrainRootItem = pItem; }

    KVRLayerTool* GetLayerTool() const { return m_pLayerTool; }
    KVRTreeWidgetTool* GetTreeWidgetTool() const { return m_pTreeWidgetTool; }

    // Loading.
    void AddNormalFile(const QStringList& strPathList, EKPoint2i pntDrop);
    void AddLayerData(const QStringList& strPathList);
    void AddTerrainData(const QStringList& strPathList);
    void AddPictureFiles(const QStringList& strPathList, EKPoint2i pntDrop, KVRQTreeWidgetItem* pCurItem);

    // What the tree may offer for an item.
    void GetItemAbilities(KVRQTreeWidgetItem* pItem, bool& bDelete, bool& bRename, bool& bCopy, bool& bPaste,
                          bool& bCut) const;
    bool CanDelete(KVRQTreeWidgetItem* pItem) const;
    bool CanRename(KVRQTreeWidgetItem* pItem) const;
    bool CanCopy(KVRQTreeWidgetItem* pItem) const;
    bool CanPaste(KVRQTreeWidgetItem* pItem) const;
    bool CanCut(KVRQTreeWidgetItem* pItem) const;

    // Finding items.
    static bool IsLayerItem(QTreeWidgetItem* pItem);
    static bool AreAllLayerItems(const QList<QTreeWidgetItem*>& items);
    // From the item upwards (itself included) the first of the kind; null at the scene root.
    KVRQTreeWidgetItem* FindAncestorOfKind(QTreeWidgetItem* pItem, int nKind) const;
    // From the item upwards the first feature layer (or folder when allowed); my places at the
    // scene root.
    KVRQTreeWidgetItem* FindLayerOrFolderItem(QTreeWidgetItem* pItem, bool bFolderAllowed) const;
    // The item under which a new feature of the named layer goes; pDestItem is left unchanged
    // when there is none.
    void FindDestinationItem(const QString& strLayerName, KVRQTreeWidgetItem*& pDestItem,
                             KVRQTreeWidgetItem* pStartItem) const;

    // Features, folders and the clipboard.
    bool AddFeatureItem(KVRQTreeWidgetItem*& pNewItem, int nKind, KVRQTreeWidgetItem* pCurItem);
    void AddFeatureToLayer(KVRQTreeWidgetItem* pItem, EKFeature* pFeature, EKLayer* pLayer, bool bInLayer);
    void RefreshFeatureTextures(EKFeature* pFeature);
    void CopyItemData(KVRQTreeWidgetItem* pItem);
    void PasteItemData(KVRQTreeWidgetItem* pTargetItem);
    void PasteFeature(EKFeature* pFeature, KVRQTreeWidgetItem* pTargetItem);
    void PasteFolder(EKFeatureFolder* pFolder, KVRQTreeWidgetItem* pTargetItem);
    EKFeature* GetClipboardFeature() const { return m_pClipboardFeature; }
    EKFeatureFolder* GetClipboardFolder() const { return m_pClipboardFolder; }

    // Deletion.
    void DeleteItemData(KVRQTreeWidgetItem* pItem, bool bSave);
    bool DeleteFolderItem(KVRQTreeWidgetItem* pItem, bool bSave);
    bool DeleteFeatureItem(KVRQTreeWidgetItem* pItem, bool bSave);

    // Drawing order: tree order is the engine's list order.
    void LayerToTop(KVRQTreeWidgetItem* pItem);
    void LayerMoveUp(KVRQTreeWidgetItem* pItem);
    void LayerMoveDown(KVRQTreeWidgetItem* pItem);
    void LayerToBottom(KVRQTreeWidgetItem* pItem);
    void TerrainToTop(KVRQTreeWidgetItem* pItem);
    void TerrainMoveUp(KVRQTreeWidgetItem* pItem);
    void TerrainMoveDown(KVRQTreeWidgetItem* pItem);
    void TerrainToBottom(KVRQTreeWidgetItem* pItem);
    KVRQTreeWidgetItem* MoveLayerToItem(KVRQTreeWidgetItem* pDragItem, KVRQTreeWidgetItem* pTargetItem);
    KVRQTreeWidgetItem* MoveTerrainToItem(KVRQTreeWidgetItem* pDragItem, KVRQTreeWidgetItem* pTargetItem);

    // Export and highlight.
    void SaveItemAs(KVRQTreeWidgetItem* pItem);
    void SetHighLightFeature(EKFeature* pFeature);
    EKFeature* GetHighLightFeature() const { return m_pHighLightFeature; }

signals:
    void SignalShowProjectionConfigDialog(const QString& strFile, bool bShowDefaulEPSG);
    void SignalSetCurItem(KVRQTreeWidgetItem* pItem);
    void SignalAddDragDropModel(QStringList strModelPathList, EKPoint2i pntTmp);
    void SignalUpdateHighLightFeature(EKFeature* pFeature);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

private:
    QWidget* m_pParentWidget;
    KVRTreeWidgetTool* m_pTreeWidgetTool;
    KVRLayerTool* m_pLayerTool = nullptr;
    KVRTerrainTool* m_pTerrainTool = nullptr;
    EKFeature* m_pHighLightFeature = nullptr;
    EKFeature* m_pClipboardFeature = nullptr;
    EKFeatureFolder* m_pClipboardFolder = nullptr;
    KVREngine* m_pEngine = nullptr;
    KVRQTreeWidgetItem* m_pSceneRootItem = nullptr;
    KVRQTreeWidgetItem* m_pMyPlaceItem = nullptr;
    KVRQTreeWidgetItem* m_pLayerRootItem = nullptr;
    KVRQTreeWidgetItem* m_pTerrainRootItem = nullptr;
};

} // namespace KVR
