#pragma once

#include "tool/kvrcloudtreewidgettool.h"
#include "widget/kvrnavigatebarwidget.h"
#include "widget/kvrtitlebanddialog.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace KVR {

class KVRCloudServiceTool;

// Picks a folder of the cloud drive as the target of an upload or a move. Sub-folders load when
// a folder opens; the choice is reported with its path from the top of the tree. Deletes itself
// on close; every way of closing reports SignalSetGUIEnabled(true) once.
class KVRCloudTargetLayerDialog : public KVRTitleBandDialog
{
    Q_OBJECT

public:
    explicit KVRCloudTargetLayerDialog(QWidget* parent = nullptr);
    ~KVRCloudTargetLayerDialog() override;

    // Not owned; also handed to the folder tree tool.
    void SetCloudServiceTool(KVRCloudServiceTool* pCloudServiceTool);
    // nNodeType picks the layer tree (1, 2) or the plot tree (3, 4); nOperationType is a KVROperationType.
    void InitTree(const QString& strRootGuid, int nNodeType, int nOperationType);

signals:
    void SignalUploadTarget(QString strNodeID);
    void SignalMoveTarget(QString strNodeID);
    // The chosen folder's ancestors, top first, the folder itself not included.
    void SignalParentIDList(QStringList strParentIDList);
    void SignalSetGUIEnabled(bool bEnabled);
    // The breadcrumbs from the top to the chosen folder.
    void SignalSendNavigateList(QList<KVRNavigateBarInfo> listNavigateInfo);

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void SlotShowChild(QTreeWidgetItem* pItem, int nColumn);
    void SlotShowChild(QTreeWidgetItem* pItem);
    void SlotUpload();

private:
    void InitUI();
    void ConnectExpanded(bool bConnect);
    void EmitGUIEnabledOnce();

    QTreeWidget* m_pTreeWidget = nullptr;
    KVRCloudServiceTool* m_pCloudServiceTool = nullptr;
    std::unique_ptr<KVRCloudTreeWidgetTool> m_pCloudTreeWidgetTool;
    QPushButton* m_pUploadButton = nullptr;
    int m_nOperationType = KVRUploadOperation;
    bool m_bGUIEnabledSent = false;
};

} // namespace KVR
