#include "dialog/kvrclouddialog.h"

#include "dialog/kvrcloudtargetlayerdialog.h"
#include "dialog/kvrprompt.h"
#include "tool/kvrcloudservicetool.h"
#include "tool/kvrdeferredcloseguard.h"
#include "widget/kvrcloudlayerwidget.h"
#include "widget/kvrcloudplotwidget.h"
#include "widget/kvrcloudtitlewidget.h"
#include "widget/kvrmysharewidget.h"
#include "widget/kvrscenedatatreewidget.h"
#include "widget/kvrtransfercompletionlistwidget.h"
#include "widget/kvrtransferlistwidget.h"
#include "window/kvrglobals.h"

#include <QCloseEvent>
#include <QDebug>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace KVR {

namespace {

void ShowNetworkTrouble(QWidget* pParent)
{
    KVRPrompt::Information(pParent, QStringLiteral("呃，有情况"), QStringLiteral("网络君好像挂了，等会再试试看！"));
}

} // namespace

KVRCloudDialog::KVRCloudDialog(QWidget* parent)
    : DropShadowWidget(parent)
    , m_pCloudServiceTool(std::make_unique<KVRCloudServiceTool>())
{
    InitUI();
    setFixedSize(810, 548);
    setAttribute(Qt::WA_DeleteOnClose);
    m_pLayerWidget->SetCloudServiceTool(m_pCloudServiceTool.get());
    m_pPlotWidget->SetCloudServiceTool(m_pCloudServiceTool.get());
    m_pTransferListWidget->SetCloudServiceTool(m_pCloudServiceTool.get());
    m_pTitleWidget->SetCloudServiceTool(m_pCloudServiceTool.get());
    m_pMyShareWidget->SetCloudServiceTool(m_pCloudServiceTool.get());
    ConnectPages();
    CheckAccount();
}

KVRCloudDialog::~KVRCloudDialog()
{
    // The pages' transfers run on the service tool's manager: they go before it.
    delete m_pStackedWidget;
    delete m_pTitleWidget;
}

void KVRCloudDialog::InitUI()
{
    m_pTitleWidget = new KVRCloudTitleWidget(this);
    m_pPlotWidget = new KVRCloudPlotWidget(this);
    m_pLayerWidget = new KVRCloudLayerWidget(this);
    m_pTransferListWidget = new KVRTransferListWidget(this);
    m_pMyShareWidget = new KVRMyShareWidget(this);
    m_pTransferCompletionListWidget = new KVRTransferCompletionListWidget(this);
    m_pStackedWidget = new QStackedWidget(this);
    m_pStackedWidget->addWidget(m_pPlotWidget);
    m_pStackedWidget->addWidget(m_pLayerWidget);
    m_pStackedWidget->addWidget(m_pTransferListWidget);
    m_pStackedWidget->addWidget(m_pMyShareWidget);
    m_pStackedWidget->addWidget(m_pTransferCompletionListWidget);

    QPalette palette = m_pStackedWidget->palette();
    palette.setColor(QPalette::All, QPalette::Window, Qt::white);
    m_pStackedWidget->setPalette(palette);
    m_pStackedWidget->setAutoFillBackground(true);

    auto* pInner = new QVBoxLayout;
    pInner->setSpacing(0);
    pInner->setContentsMargins(0, 0, 0, 0);
    pInner->addWidget(m_pStackedWidget);
    auto* pOuter = new QVBoxLayout(this);
    pOuter->setSpacing(0);
    pOuter->setContentsMargins(5, 5, 5, 5);
    pOuter->addWidget(m_pTitleWidget);
    pOuter->addLayout(pInner);
}

void KVRCloudDialog::ConnectPages()
{
    connect(m_pTitleWidget, &KVRCloudTitleWidget::SignalTurnPage, this, &KVRCloudDialog::SlotTurnPage);
    connect(m_pTitleWidget, &KVRCloudTitleWidget::SignalCloseDialog, this, &QWidget::close);
    connect(m_pLayerWidget, &KVRCloudDataWidget::SignalTurnPage, this, &KVRCloudDialog::SlotTurnPage);
    connect(m_pLayerWidget, &KVRCloudDataWidget::SignalTitleTurnPage, m_pTitleWidget,
            &KVRCloudTitleWidget::SlotTurnPage);
    connect(m_pPlotWidget, &KVRCloudDataWidget::SignalTitleTurnPage, m_pTitleWidget,
            &KVRCloudTitleWidget::SlotTurnPage);
    connect(m_pLayerWidget, &KVRCloudLayerWidget::SignalSendDownloadInfo, m_pTransferListWidget,
            &KVRTransferListWidget::SlotGetDownloadItem);
    connect(m_pTransferListWidget, &KVRTransferListWidget::SignalSendCompleteParam, m_pTransferCompletionListWidget,
            &KVRTransferCompletionListWidget::SlotAddRecord);
    connect(m_pLayerWidget, &KVRCloudLayerWidget::SignalSendCompleteParam, m_pTransferCompletionListWidget,
            &KVRTransferCompletionListWidget::SlotAddRecord);
    connect(m_pLayerWidget, &KVRCloudLayerWidget::SignalUploadFinished, this, &KVRCloudDialog::SlotUploadFinished);
    connect(m_pPlotWidget, &KVRCloudPlotWidget::SignalUploadFinished, this, &KVRCloudDialog::SlotUploadFinished);
    connect(m_pLayerWidget, &KVRCloudDataWidget::SignalRefreshCloudStorage, m_pTitleWidget,
            &KVRCloudTitleWidget::SlotRefresCloudStorage);
    connect(m_pTransferListWidget, &KVRTransferListWidget::SignalAddDataToLayer, this,
            &KVRCloudDialog::SignalAddDataToLayer);
    connect(m_pPlotWidget, &KVRCloudDataWidget::SignalRecordUserOperation, this,
            &KVRCloudDialog::SignalRecordUserOperation);
    connect(m_pLayerWidget, &KVRCloudDataWidget::SignalRecordUserOperation, this,
            &KVRCloudDialog::SignalRecordUserOperation);
    connect(m_pMyShareWidget, &KVRMyShareWidget::SignalRecordUserOperation, this,
            &KVRCloudDialog::SignalRecordUserOperation);
}

void KVRCloudDialog::CheckAccount()
{
    KVRServicesReturnedData record;
    if (!m_pCloudServiceTool->LoginLegacy(g_strUserName, g_strPassword) ||
        !m_pCloudServiceTool->GetUserInfo(record) || record.user.guid.isEmpty()) {
        ShowNetworkTrouble(this);
        return;
    }
    m_stuUserInfo = record.user;
    SetUserGuid(m_stuUserInfo.guid);
    m_pTitleWidget->SetUserInfo(m_stuUserInfo);
}

void KVRCloudDialog::SetUserGuid(const QString& strUserGuid)
{
    // The server knows the user by the login; the user's GUID is the parent of a new root only.
    if (!m_pCloudServiceTool->GetRootNode(m_strRootNodeID) || m_strRootNodeID.isEmpty()) {
        CreateRootNode(strUserGuid);
        InitPages();
        return;
    }
    QList<KVRResultData> nodes;
    if (!m_pCloudServiceTool->GetChildNode(m_strRootNodeID, nodes)) {
        qWarning().noquote() << QStringLiteral("读取图层和标绘子节点失败");
        return;
    }
    for (const KVRResultData& node : qAsConst(nodes)) {
        if (node.nodeName == QLatin1String("KVRLayer")) {
            m_strLayerNodeID = node.guid;
            qDebug().noquote() << QStringLiteral("图层子节点GUID:%1").arg(node.guid);
        } else if (node.nodeName == QLatin1String("KVRPlot")) {
            m_strPlotNodeID = node.guid;
            qDebug().noquote() << QStringLiteral("标绘子节点GUID:%1").arg(node.guid);
        }
    }
    if (m_strLayerNodeID.isEmpty())
        CreateLayerChildNode();
    if (m_strPlotNodeID.isEmpty())
        CreatePlotChildNode();
    InitPages();
}

void KVRCloudDialog::CreateRootNode(const QString& strUserGuid)
{
    qDebug().noquote() << QStringLiteral("当前用户不存在根目录，创建文件夹作为根目录");
    if (!m_pCloudServiceTool->CreateFolder(strUserGuid, m_strRootNodeID, KVRCloudLayerFolder) ||
        m_strRootNodeID.isEmpty())
        qWarning().noquote() << QStringLiteral("创建根节点失败");
    CreateLayerChildNode();
    CreatePlotChildNode();
}

void KVRCloudDialog::CreateLayerChildNode()
{
    qDebug().noquote() << QStringLiteral("创建文件夹作为图层子节点");
    if (!m_pCloudServiceTool->CreateFolder(m_strRootNodeID, m_strLayerNodeID, KVRCloudLayerFile) ||
        m_strLayerNodeID.isEmpty())
        qWarning().noquote() << QStringLiteral("创建图层子节点失败");
}

void KVRCloudDialog::CreatePlotChildNode()
{
    qDebug().noquote() << QStringLiteral("创建文件夹作为标绘子节点");
    if (!m_pCloudServiceTool->CreateFolder(m_strRootNodeID, m_strPlotNodeID, KVRCloudPlotFolder) ||
        m_strPlotNodeID.isEmpty())
        qWarning().noquote() << QStringLiteral("创建标绘子节点失败");
}

void KVRCloudDialog::InitPages()
{
    m_pLayerWidget->SetCurrentRootNodeID(m_strLayerNodeID);
    m_pPlotWidget->SetCurrentRootNodeID(m_strPlotNodeID);
    for (KVRCloudDataWidget* pPage : {static_cast<KVRCloudDataWidget*>(m_pLayerWidget),
                                      static_cast<KVRCloudDataWidget*>(m_pPlotWidget)}) {
        pPage->SetPlotRootNodeID(m_strPlotNodeID);
        pPage->SetLayerRootNodeID(m_strLayerNodeID);
    }
    m_pLayerWidget->InitNavigateBar(m_strLayerNodeID);
    m_pPlotWidget->InitNavigateBar(m_strPlotNodeID);
}

void KVRCloudDialog::SetSceneDataTreeWidget(KVRSceneDataTreeWidget* pTree)
{
    if (m_pTree)
        disconnect(this, nullptr, m_pTree, nullptr);
    m_pTree = pTree;
    m_pLayerWidget->SetSceneDataTreeWidget(pTree);
    m_pPlotWidget->SetSceneDataTreeWidget(pTree);
    if (!pTree)
        return;
    connect(this, &KVRCloudDialog::SignalAddDataToLayer, pTree, &KVRSceneDataTreeWidget::SlotAddDataToLayer);
    connect(this, &KVRCloudDialog::SignalRecordUserOperation, pTree,
            &KVRSceneDataTreeWidget::SignalRecordUserOperation);
}

void KVRCloudDialog::SetCurrentPage(int nPage)
{
    m_pTitleWidget->SlotTurnPage(QString::number(nPage));
}

int KVRCloudDialog::GetCurrentPage() const
{
    return m_pStackedWidget->currentIndex();
}

void KVRCloudDialog::SlotTurnPage(int nCurrentPage)
{
    static const char* const codes[] = {"0019", "0029", "0039", "0043", "0040"};
    if (nCurrentPage < 0 || nCurrentPage >= m_pStackedWidget->count())
        return;
    m_pStackedWidget->setCurrentIndex(nCurrentPage);
    if (nCurrentPage == 3) {
        KVRDeferredCloseGuard guard(this);
        KVRServicesReturnedData record;
        if (!m_pCloudServiceTool->GetMySharing(1, record)) {
            ShowNetworkTrouble(this);
            return;
        }
        m_pMyShareWidget->SetMySharing(record);
    }
    emit SignalRecordUserOperation(QString::fromLatin1(codes[nCurrentPage]), QString(), QString());
}

void KVRCloudDialog::SlotUploadLayer(QStringList strLayerFiles)
{
    if (!m_pLayerWidget)
        return;
    m_nUploadMode = KVRCloudLayerFile;
    m_pendingLayerFiles = strLayerFiles;
    AskUploadTarget(m_strLayerNodeID);
}

void KVRCloudDialog::SlotUploadPlot(EKC::EKFeatureArray features)
{
    if (!m_pPlotWidget)
        return;
    m_nUploadMode = KVRCloudPlot;
    m_pendingPlots = features;
    AskUploadTarget(m_strPlotNodeID);
}

void KVRCloudDialog::AskUploadTarget(const QString& strRootGuid)
{
    KVRDeferredCloseGuard guard(this);
    // Deletes itself on close.
    auto* pDialog = new KVRCloudTargetLayerDialog(this);
    pDialog->SetCloudServiceTool(m_pCloudServiceTool.get());
    pDialog->InitTree(strRootGuid, m_nUploadMode, KVRUploadOperation);
    connect(pDialog, &KVRCloudTargetLayerDialog::SignalUploadTarget, this, &KVRCloudDialog::SlotUploadTarget);
    connect(pDialog, &KVRCloudTargetLayerDialog::SignalParentIDList, this, &KVRCloudDialog::SlotParentIDList);
    connect(pDialog, &KVRCloudTargetLayerDialog::SignalSendNavigateList, this,
            &KVRCloudDialog::SlotReInitNavigateBar);
    connect(pDialog, &KVRCloudTargetLayerDialog::SignalSetGUIEnabled, this, &KVRCloudDialog::SignalSetGUIEnabled);
    pDialog->exec();
}

void KVRCloudDialog::SlotUploadTarget(QString strTargetId)
{
    if (m_nUploadMode == KVRCloudPlot)
        m_pPlotWidget->SlotSelectUploadFeatureEx(m_pendingPlots, strTargetId);
    else if (m_nUploadMode == KVRCloudLayerFile)
        m_pLayerWidget->SlotSelectUploadLayerEx(m_pendingLayerFiles, strTargetId);
}

void KVRCloudDialog::SlotParentIDList(QStringList strList)
{
    if (m_nUploadMode == KVRCloudPlot)
        m_pPlotWidget->SlotSetLastRootNodeIDList(strList);
    else if (m_nUploadMode == KVRCloudLayerFile)
        m_pLayerWidget->SlotSetLastRootNodeIDList(strList);
}

void KVRCloudDialog::SlotReInitNavigateBar(QList<KVRNavigateBarInfo> listNavigateInfo)
{
    if (m_nUploadMode == KVRCloudPlot)
        m_pPlotWidget->SlotReInitNavigateBar(listNavigateInfo);
    else if (m_nUploadMode == KVRCloudLayerFile)
        m_pLayerWidget->SlotReInitNavigateBar(listNavigateInfo);
}

void KVRCloudDialog::SlotUploadFinished(QString strResult)
{
    Q_UNUSED(strResult)
    const int nMode = m_nUploadMode;
    m_nUploadMode = 5;
    if (nMode != KVRCloudPlot && nMode != KVRCloudLayerFile)
        return;
    // A layer batch can end with every upload refused by the server.
    if (nMode == KVRCloudLayerFile && m_pLayerWidget->GetBatchSuccessCount() <= 0) {
        KVRPrompt::Information(this, QStringLiteral("呃，有情况"), QStringLiteral("图层上传失败！"));
        return;
    }
    KVRPrompt::Information(this, QStringLiteral("提示"),
                           nMode == KVRCloudPlot ? QStringLiteral("标绘上传成功，去云上看看！")
                                                 : QStringLiteral("图层上传成功，去云上看看！"));
    if (isHidden()) {
        emit SignalSetGUIEnabled(false);
        m_bGUIEnabledSent = false;
        show();
    }
    SetCurrentPage(nMode == KVRCloudPlot ? 0 : 1);
}

void KVRCloudDialog::EmitGUIEnabledOnce()
{
    if (m_bGUIEnabledSent)
        return;
    m_bGUIEnabledSent = true;
    emit SignalSetGUIEnabled(true);
}

void KVRCloudDialog::closeEvent(QCloseEvent* event)
{
    EmitGUIEnabledOnce();
    DropShadowWidget::closeEvent(event);
}

void KVRCloudDialog::reject()
{
    EmitGUIEnabledOnce();
    done(QDialog::Accepted);
}

void KVRCloudDialog::paintEvent(QPaintEvent* event)
{
    DropShadowWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillRect(QRect(5, 5, width() - 10, height() - 10), QColor(33, 154, 253, 253));
}

} // namespace KVR
