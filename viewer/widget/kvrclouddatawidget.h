#pragma once

#include "tool/kvrresultdata.h"
#include "widget/kvrnavigatebarwidget.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class QAction;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;

namespace KVR {

class KVRCloudListWidget;
class KVRCloudServiceTool;
class KVRCloudTreeWidgetTool;
class KVRControlToolButton;
class KVREnteredLineEdit;
class KVRSceneDataTreeWidget;
struct KVRServicesReturnedData;

// The cloud drive's file browser: a tool row, a path row (back, breadcrumbs, search) and the
// current folder, or the last search result, as an icon grid. It keeps the path the user walked:
// the back stack holds the folders above the current one, nearest last, and ends with an empty
// marker while a search result is shown; the breadcrumbs match it one to one, the current
// folder's (or the search's) last. Layers and plots pages implement the pure slots.
class KVRCloudDataWidget : public QWidget
{
    Q_OBJECT

public:
    // nKind is the page's KVRCloudNodeType: 1 layers, 3 plots.
    KVRCloudDataWidget(int nKind, QWidget* parent = nullptr);
    ~KVRCloudDataWidget() override;

    // Not owned; also handed to the folder tree tool.
    void SetCloudServiceTool(KVRCloudServiceTool* pCloudServiceTool);
    // Not owned.
    void SetSceneDataTreeWidget(KVRSceneDataTreeWidget* pSceneDataTree);
    void SetLayerRootNodeID(QString strLayerRootNodeID);
    void SetPlotRootNodeID(QString strPlotRootNodeID);
    // Makes the folder current and lists it; a failed listing leaves the grid empty.
    void SetCurrentRootNodeID(const QString& strNodeID);

    QString GetCurrentRootNodeID() const;
    QStringList GetLastRootNodeIDList() const;
    QList<KVRNavigateBarInfo> GetNavigateList() const;
    // True while the grid shows a search result.
    bool IsSearchPage() const;

signals:
    void SignalNewFolder(QString strParentID, QString strNodeName);
    void SignalParentIDList(QStringList strParentIDList);
    void SignalTurnPage(int page);
    // The used storage may have changed.
    void SignalRefreshCloudStorage();
    void SignalTitleTurnPage(QString strPage);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

public slots:
    // Leaves a search result and lists the folder.
    void SlotRefreshCurPage(const QString& strParentGuid);
    // Replaces the back stack.
    void SlotSetLastRootNodeIDList(const QStringList& strParentIDList);
    // Replaces the breadcrumbs and shows them in normal mode.
    void SlotReInitNavigateBar(QList<KVRNavigateBarInfo> listNavigateInfo);

protected slots:
    virtual void SlotUpload() = 0;
    virtual void SlotDownload() = 0;
    virtual void SlotNewFloder() = 0;
    virtual void SlotShare() = 0;
    virtual void SlotMove() = 0;
    virtual void SlotDoSearch() = 0;

private slots:
    void SlotItemDoubleClicked(QListWidgetItem* pItem);
    void SlotBack();
    void SlotSearchTextChanged(const QString& strText);
    void SlotPathSwitch(const QString& strText);
    void SlotOpenDirectory();
    void SlotCustomContextMenuRequested(const QPoint& pos);
    void SlotLeftMouseClickAtEmpty();
    void SlotShowGetSharedDialog();
    void SlotDelete();
    void SlotOpenEdit();
    void SlotCloseEdit(QListWidgetItem* pItem);
    void SlotMoveTarget(const QString& strNodeID);

protected:
    // Runs a name search for the search box's text; on success the grid's page becomes a search
    // page. With an empty box it leaves a search page instead and returns false.
    bool DoSearchByParam(KVRCloudSearchParam& param, KVRServicesReturnedData& reply);
    // The GUIDs of the grid's selected items, in the grid's order of selected items.
    static void GetSelectedNodeIds(QListWidget* pGrid, QStringList& listNodeIds);
    // Sets an item's text without it counting as a rename.
    void SetItemTextSilently(QListWidgetItem* pItem, const QString& strText);
    // Creates "新建文件夹" of that type in the current folder and appends it to the node list.
    bool NewFolderOnCloud(KVRCloudNodeType nodeType);
    // Shares the selected items as the record says (its code is filled in) and shows the share.
    void ShareNode(KVRShareInfo& shareInfo);
    // Asks for the folder that the selected items move into; the subclasses' SlotMove sets the
    // widget kind first.
    void ShowMoveDialog();
    // Takes the records over and shows them in the grid.
    void SetNodeList(const QList<KVRResultData*>& listNodeData);
    // A name search of nodes of that type below the page's root folder, shown without the
    // user's root and the page's own root folder (szRootFolderName, regardless of case). False,
    // with the search box enabled again, when the search failed.
    bool SearchBelowRoot(const char* szNodeType, const char* szRootFolderName);
    // Appends the page's root breadcrumb.
    void AppendRootBreadcrumb(const QString& strRootGuid, const QString& strName);
    // The usage code of this page's kind: the layers code for kinds 1 and 2, else the plots code.
    QString KindCode(const char* szLayerCode, const char* szPlotCode) const;

    KVRSceneDataTreeWidget* m_pSceneDataTree = nullptr;
    QString m_strCurrentRootNodeID;
    QStringList m_listLastRootNodeID;
    QList<KVRResultData*> m_listNodeData; // owned
    KVRCloudServiceTool* m_pCloudServiceTool = nullptr;
    QString m_strLayerRootNodeID;
    QString m_strPlotRootNodeID;
    KVRControlToolButton* m_pDownloadButton = nullptr;
    KVRControlToolButton* m_pShareButton = nullptr;
    KVRControlToolButton* m_pGetShareButton = nullptr;
    KVRControlToolButton* m_pNewFolderButton = nullptr;
    KVRControlToolButton* m_pDeleteButton = nullptr;
    KVRControlToolButton* m_pUploadButton = nullptr;
    KVRControlToolButton* m_pMoveButton = nullptr;
    QPushButton* m_pBackButton = nullptr;
    KVREnteredLineEdit* m_pSearchEdit = nullptr;
    QAction* m_pSearchAction = nullptr;
    KVRCloudListWidget* m_pListWidget = nullptr;
    KVRNavigateBarWidget* m_pNavigateBar = nullptr;
    QList<KVRNavigateBarInfo> m_listNavigateInfo;
    int m_nWidgetKind = 0;
    std::unique_ptr<KVRCloudTreeWidgetTool> m_pTreeTool;
    QString m_strOldName;
    QMenu* m_pMenu = nullptr;
    QAction* m_pRenameAction = nullptr;
    QAction* m_pOpenDirAction = nullptr;

private:
    QWidget* MakeToolRow();
    QLayout* MakePathRow();
    void MakeGrid();
    void ClearNodeList();
    // Refills the grid from the node list.
    void FillGrid();
    void SetNodes(const QList<KVRResultData>& nodes);
    void SetSearchPageButtons(bool bSearchPage);
    void ShowNetworkError();
};

} // namespace KVR
