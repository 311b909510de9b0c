#include "dialog/kvrcloudtargetlayerdialog.h"

#include "dialog/kvrprompt.h"
#include "tool/kvrdeferredcloseguard.h"
#include "widget/kvrcloudtreewidgetitem.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace KVR {

KVRCloudTargetLayerDialog::KVRCloudTargetLayerDialog(QWidget* parent)
    : KVRTitleBandDialog(parent)
    , m_pCloudTreeWidgetTool(std::make_unique<KVRCloudTreeWidgetTool>())
{
    InitUI();
    connect(m_pTreeWidget, &QTreeWidget::itemDoubleClicked, this,
            qOverload<QTreeWidgetItem*, int>(&KVRCloudTargetLayerDialog::SlotShowChild));
    ConnectExpanded(true);
    connect(m_pUploadButton, &QPushButton::clicked, this, &KVRCloudTargetLayerDialog::SlotUpload);
    setAttribute(Qt::WA_DeleteOnClose);
}

KVRCloudTargetLayerDialog::~KVRCloudTargetLayerDialog() = default;

void KVRCloudTargetLayerDialog::InitUI()
{
    QHBoxLayout* pTitleRow = MakeTitleRow(QStringLiteral("请选择云端文件夹"));

    m_pTreeWidget = new QTreeWidget(this);
    m_pTreeWidget->setHeaderHidden(true);
    m_pTreeWidget->setItemsExpandable(true);
    m_pTreeWidget->expandAll();
    auto* pMiddle = new QVBoxLayout;
    pMiddle->addWidget(m_pTreeWidget);
    pMiddle->addWidget(new QLabel(QStringLiteral("提示: 双击文件夹可以展开子文件夹哦！"), this));
    m_pUploadButton = LayOutFolderChoice(pTitleRow, pMiddle, QStringLiteral("上传"));
}

void KVRCloudTargetLayerDialog::SetCloudServiceTool(KVRCloudServiceTool* pCloudServiceTool)
{
    m_pCloudServiceTool = pCloudServiceTool;
    m_pCloudTreeWidgetTool->SetCloudServiceTool(pCloudServiceTool);
}

void KVRCloudTargetLayerDialog::InitTree(const QString& strRootGuid, int nNodeType, int nOperationType)
{
    ConnectExpanded(false);
    m_pCloudTreeWidgetTool->InitContent(m_pTreeWidget, strRootGuid, static_cast<KVRCloudNodeType>(nNodeType),
                                        static_cast<KVROperationType>(nOperationType));
    if (nOperationType == KVRMoveOperation)
        m_pUploadButton->setText(QStringLiteral("确定"));
    m_nOperationType = nOperationType;
    ConnectExpanded(true);
}

void KVRCloudTargetLayerDialog::ConnectExpanded(bool bConnect)
{
    const auto slot = qOverload<QTreeWidgetItem*>(&KVRCloudTargetLayerDialog::SlotShowChild);
    if (bConnect)
        connect(m_pTreeWidget, &QTreeWidget::itemExpanded, this, slot, Qt::UniqueConnection);
    else
        disconnect(m_pTreeWidget, &QTreeWidget::itemExpanded, this, slot);
}

void KVRCloudTargetLayerDialog::SlotShowChild(QTreeWidgetItem* pItem, int)
{
    SlotShowChild(pItem);
}

void KVRCloudTargetLayerDialog::SlotShowChild(QTreeWidgetItem* pItem)
{
    if (!pItem)
        return;
    // The listing waits in a nested loop, where a close may come.
    KVRDeferredCloseGuard guard(this);
    ConnectExpanded(false);
    m_pCloudTreeWidgetTool->OpenFolder(pItem);
    ConnectExpanded(true);
}

void KVRCloudTargetLayerDialog::SlotUpload()
{
    auto* pCurrent = dynamic_cast<KVRCloudTreeWidgetItem*>(m_pTreeWidget->currentItem());
    if (!pCurrent) {
        const QString strVerb = m_nOperationType == KVRMoveOperation ? QStringLiteral("移动") : QStringLiteral("上传");
        KVRPrompt::Information(nullptr, QStringLiteral("提示"), QStringLiteral("要先选中%1到哪个文件夹里啦！").arg(strVerb));
        return;
    }
    QList<KVRNavigateBarInfo> listNavigate;
    QStringList listParentIds;
    KVRCloudTreeWidgetTool::FolderPath(pCurrent, listNavigate, listParentIds);
    const QString strTarget = pCurrent->GetNodeGuid();
    // The receivers wait for the server; the dialog is closed by then but must outlive them.
    KVRDeferredCloseGuard guard(this);
    close();
    emit SignalParentIDList(listParentIds);
    emit SignalSendNavigateList(listNavigate);
    if (m_nOperationType == KVRMoveOperation)
        emit SignalMoveTarget(strTarget);
    else
        emit SignalUploadTarget(strTarget);
}

void KVRCloudTargetLayerDialog::reject()
{
    EmitGUIEnabledOnce();
    done(QDialog::Accepted);
}

void KVRCloudTargetLayerDialog::closeEvent(QCloseEvent* event)
{
    EmitGUIEnabledOnce();
    // QDialog's own close handling would run reject() as well.
    event->accept();
}

void KVRCloudTargetLayerDialog::EmitGUIEnabledOnce()
{
    if (m_bGUIEnabledSent)
        return;
    m_bGUIEnabledSent = true;
    emit SignalSetGUIEnabled(true);
}

} // namespace KVR
