#pragma once

#include "tool/kvrresultdata.h"
#include "widget/dropshadowwidget.h"
#include "widget/kvrnavigatebarwidget.h"

#include "ekfeaturearray.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QStackedWidget;

namespace KVR {

class KVRCloudLayerWidget;
class KVRCloudPlotWidget;
class KVRCloudServiceTool;
class KVRCloudTitleWidget;
class KVRMyShareWidget;
class KVRSceneDataTreeWidget;
class KVRTransferCompletionListWidget;
class KVRTransferListWidget;

// The cloud drive window: the title band over five pages (0 plots, 1 layers, 2 transfer list,
// 3 my shares, 4 finished transfers). Opening it checks the account and makes sure the user's
// folders exist (root, "KVRLayer", "KVRPlot"). Hidden, it carries a direct upload from the scene
// tree and shows itself once the upload succeeded. Deletes itself on close; a close while a
// request waits hides it at once and deletes it when the wait is over.
class KVRCloudDialog : public DropShadowWidget
{
    Q_OBJECT

public:
    explicit KVRCloudDialog(QWidget* parent);
    ~KVRCloudDialog() override;

    // Downloaded layers go to the tree's layer loading, plots under its 我的地标; records go through the tree.
    void SetSceneDataTreeWidget(KVRSceneDataTreeWidget* pTree);
    KVRSceneDataTreeWidget* GetSceneDataTreeWidget() const { return m_pTree; }
    // Shows page n through the title band, which marks its button.
    void SetCurrentPage(int nPage);
    int GetCurrentPage() const;
    // What the last upload from the tree was given, in the order given.
    const QStringList& GetPendingLayerFiles() const { return m_pendingLayerFiles; }
    const EKC::EKFeatureArray& GetPendingPlots() const { return m_pendingPlots; }

    KVRCloudServiceTool* GetCloudServiceTool() const { return m_pCloudServiceTool.get(); }
    KVRCloudPlotWidget* GetPlotWidget() const { return m_pPlotWidget; }
    KVRCloudLayerWidget* GetLayerWidget() const { return m_pLayerWidget; }
    KVRTransferListWidget* GetTransferListWidget() const { return m_pTransferListWidget; }
    KVRMyShareWidget* GetMyShareWidget() const { return m_pMyShareWidget; }
    KVRTransferCompletionListWidget* GetTransferCompletionListWidget() const { return m_pTransferCompletionListWidget; }
    QString GetRootNodeID() const { return m_strRootNodeID; }
    QString GetLayerNodeID() const { return m_strLayerNodeID; }
    QString GetPlotNodeID() const { return m_strPlotNodeID; }
    // 5 no upload pending, 2 a layer upload, 4 a plot upload.
    int GetUploadMode() const { return m_nUploadMode; }

public slots:
    // Ask for the target folder, then hand the layers (the features) to their page.
    void SlotUploadLayer(QStringList strLayerFiles);
    void SlotUploadPlot(EKC::EKFeatureArray features);
    void SlotUploadTarget(QString strTargetId);
    void SlotUploadFinished(QString strResult);
    void SlotParentIDList(QStringList strList);
    void SlotReInitNavigateBar(QList<KVRNavigateBarInfo> listNavigateInfo);
    // Escape: re-enables the interface and closes.
    void reject() override;

signals:
    void SignalSetGUIEnabled(bool bEnabled);
    void SignalAddDataToLayer(QStringList strPathList);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    void SlotTurnPage(int nCurrentPage);

private:
    void InitUI();
    void ConnectPages();
    void CheckAccount();
    // The folder skeleton below the user.
    void SetUserGuid(const QString& strUserGuid);
    void CreateRootNode(const QString& strUserGuid);
    void CreateLayerChildNode();
    void CreatePlotChildNode();
    void InitPages();
    void EmitGUIEnabledOnce();
    // The target folder dialog for an upload of the current mode below the root folder.
    void AskUploadTarget(const QString& strRootGuid);

    KVRSceneDataTreeWidget* m_pTree = nullptr;
    std::unique_ptr<KVRCloudServiceTool> m_pCloudServiceTool;
    QStringList m_pendingLayerFiles;
    EKC::EKFeatureArray m_pendingPlots; // not owned
    int m_nUploadMode = 5;
    QString m_strRootNodeID;
    QString m_strLayerNodeID;
    QString m_strPlotNodeID;
    KVRCloudUserInfo m_stuUserInfo;
    QStackedWidget* m_pStackedWidget = nullptr;
    KVRCloudTitleWidget* m_pTitleWidget = nullptr;
    KVRCloudPlotWidget* m_pPlotWidget = nullptr;
    KVRCloudLayerWidget* m_pLayerWidget = nullptr;
    KVRTransferListWidget* m_pTransferListWidget = nullptr;
    KVRMyShareWidget* m_pMyShareWidget = nullptr;
    KVRTransferCompletionListWidget* m_pTransferCompletionListWidget = nullptr;
    bool m_bGUIEnabledSent = false;
};

} // namespace KVR
