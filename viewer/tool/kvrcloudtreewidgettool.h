#pragma once

#include "tool/kvrresultdata.h"
#include "widget/kvrnavigatebarwidget.h"

#include <QList>
#include <QObject>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

namespace KVR {

class KVRCloudServiceTool;

// What a target folder tree is for; the tree is the same for both.
enum KVROperationType {
    KVRUploadOperation = 1,
    KVRMoveOperation = 2
};

// Fills trees with cloud folders, level by level on demand, and tests names in a folder.
class KVRCloudTreeWidgetTool : public QObject
{
    Q_OBJECT

public:
    KVRCloudTreeWidgetTool();
    ~KVRCloudTreeWidgetTool() override;

    // The text of the placeholder child that gives a folder with unloaded sub-folders its arrow.
    static QString DefaultChildText();

    // Not owned; every listing goes through it.
    void SetCloudServiceTool(KVRCloudServiceTool* pCloudServiceTool);

    // Adds the top item ("云端图层" or "云端标绘" by node type) for the root and its sub-folders; always true.
    bool InitContent(QTreeWidget* pTree, QString strRootGuid, KVRCloudNodeType nodeType, KVROperationType operationType);
    // Loads the item's sub-folders below it and toggles its expansion.
    void ShowFolderChildren(QTreeWidgetItem* pItem);
    // Sets bExists when the folder holds a node of that name (any case); false only when the listing failed.
    bool IsExists(QString strName, QString strFolderGuid, bool& bExists);
    void AddDefaultChildNode(QTreeWidgetItem* pItem);
    // A folder opened by the user: drops its placeholder and, below the top item, loads its
    // sub-folders once, leaving it open. A folder already loaded asks nothing.
    void OpenFolder(QTreeWidgetItem* pItem);
    // The path of a folder item: breadcrumbs from the top item to the item itself, and the
    // ancestors' GUIDs, top first, without the item's own.
    static void FolderPath(QTreeWidgetItem* pItem, QList<KVRNavigateBarInfo>& listNavigate, QStringList& listParentIds);

private:
    void AddFolderItems(QTreeWidgetItem* pParent, const QList<KVRResultData>& nodes);

    KVRCloudServiceTool* m_pCloudServiceTool = nullptr;
};

} // namespace KVR
