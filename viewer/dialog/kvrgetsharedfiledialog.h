#pragma once

#include "tool/kvrcloudtreewidgettool.h"
#include "widget/kvrnavigatebarwidget.h"
#include "widget/kvrtitlebanddialog.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

namespace KVR {

class KVRCloudServiceTool;

// Asks for another user's share code and opens the import of that share. Not deleted on close:
// its opener deletes it, and the import dialog with it, after the modal run.
class KVRSharedCodeDialog : public KVRTitleBandDialog
{
    Q_OBJECT

public:
    explicit KVRSharedCodeDialog(QWidget* parent = nullptr);
    ~KVRSharedCodeDialog() override;

    // Not owned.
    void SetCloudServiceTool(KVRCloudServiceTool* pCloudServiceTool);
    void SetLayerRootNodeID(const QString& strNodeID);
    void SetPlotRootNodeID(const QString& strNodeID);

signals:
    void SignalParentIDList(QStringList strParentIDList);
    void SignalRefreshCloudStorage();
    void SignalInsertTarget(QString strNodeID);
    void SignalSendNavigateList(QList<KVRNavigateBarInfo> listNavigateInfo);
    // "1" for the layers page, "0" for the plots page.
    void SignalTitleTurnPage(QString strPage);

private slots:
    void SlotShowSharedData();

private:
    void InitUI();

    QLabel* m_pTitleLabel = nullptr;
    QPushButton* m_pCloseButton = nullptr;
    QPushButton* m_pOKButton = nullptr;
    QLineEdit* m_pCodeEdit = nullptr;
    KVRCloudServiceTool* m_pCloudServiceTool = nullptr;
    QString m_strLayerNodeID;
    QString m_strPlotNodeID;
};

// Shows what a share holds (browsable into its folders), lets the user tick items and a folder
// of their own, and copies the ticked items there on the server.
class KVRGetSharedFileDialog : public KVRTitleBandDialog
{
    Q_OBJECT

public:
    explicit KVRGetSharedFileDialog(QWidget* parent = nullptr);
    ~KVRGetSharedFileDialog() override;

    // Not owned; also handed to the folder tree tool.
    void SetCloudServiceTool(KVRCloudServiceTool* pCloudServiceTool);
    // Lists the share's top nodes; nShareType becomes the first node's type. On failure the
    // reason has been shown and false is returned.
    bool LoadShare(const QString& strShareCode, int& nShareType);
    // Roots the target tree at the user's layer or plot folder.
    void SetTargetRoot(const QString& strRootGuid);
    // Lists a folder inside the loaded share, below a "返回上一级" entry.
    void ShowSharedChildren(const QString& strFolderGuid);
    // The box for a share's result code 4 to 9; other codes show nothing.
    static void ShowShareErrorMessage(QWidget* pParent, int nResultCode);

signals:
    void SignalParentIDList(QStringList strParentIDList);
    void SignalRefreshCloudStorage();
    void SignalInsertTarget(QString strNodeID);
    void SignalSendNavigateList(QList<KVRNavigateBarInfo> listNavigateInfo);

private slots:
    void SlotItemDoubleClicked(QListWidgetItem* pItem);
    void SlotItemClicked(QListWidgetItem* pItem);
    void SlotShowChild(QTreeWidgetItem* pItem, int nColumn);
    void SlotShowChild(QTreeWidgetItem* pItem);
    void SlotImportSharedData();

private:
    void InitContentUI(QVBoxLayout* pLayout);
    void ConnectExpanded(bool bConnect);
    // Gives the new copies of clashing layer files below strTarget a time-stamped name.
    void RenameClashCopies(const QString& strTarget, const QStringList& listClashNames);

    QLabel* m_pTitleLabel = nullptr;
    QListWidget* m_pListWidget = nullptr;
    QTreeWidget* m_pTreeWidget = nullptr;
    QPushButton* m_pImportButton = nullptr;
    QLabel* m_pListHintLabel = nullptr;
    QLabel* m_pTreeHintLabel = nullptr;
    std::unique_ptr<KVRCloudTreeWidgetTool> m_pCloudTreeWidgetTool;
    KVRCloudServiceTool* m_pCloudServiceTool = nullptr;
    QString m_strShareCode;
    QString m_strShareNodeID;
    QStringList m_listParentNodeID;
    int m_nShareType = 5;
    QString m_strTargetRootID;
};

} // namespace KVR
