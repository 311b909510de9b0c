/*
 * Brings content shared under a code into the user's cloud storage. The first dialog takes the
 * code, closes itself and opens the second, which lists the shared nodes beside a tree of the
 * user's own folders and imports the ticked nodes into the selected folder. The second must be
 * given the service, then LoadShare, then SetTargetRoot, because the type found while loading
 * decides which tree is shown. Its signals are relayed by the first, so an opener connects only to
 * that one.
 */
#include "dialog/kvrgetsharedfiledialog.h"

#include "dialog/kvrprompt.h"
#include "tool/kvrcloudservicetool.h"
#include "tool/kvrlistiwidgettool.h"
#include "widget/kvrcloudlistwidgetitem.h"
#include "widget/kvrcloudtreewidgetitem.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace KVR {

namespace {

// SlotItemClicked recognises the back row by this text, so it must stay equal to the label
// InsertBackItem puts there.
const char* const kBackText = "返回上一级";

bool IsFolderType(int nNodeType)
{
    return nNodeType == KVRCloudLayerFolder || nNodeType == KVRCloudPlotFolder;
}

// A name split at its last dot: the base, and the extension with its dot (empty without one).
void SplitLastExtension(const QString& strName, QString& strBase, QString& strExtension)
{
    // With "a.b.kml" the base is "a.b" and the extension ".kml"; joined, the two parts give the
    // name again.
    strBase = KVRListIWidgetTool::WithoutLastExtension(strName);
    strExtension = strName.mid(strBase.size());
}

void ShowNetworkError(QWidget* pParent)
{
    KVRPrompt::Information(pParent, QStringLiteral("呃，有情况"), QStringLiteral("网络君好像挂了，等会再试试看！"));
}

} // namespace

KVRSharedCodeDialog::KVRSharedCodeDialog(QWidget* parent)
    : KVRTitleBandDialog(parent)
{
    InitUI();
    connect(m_pOKButton, &QPushButton::clicked, this, &KVRSharedCodeDialog::SlotShowSharedData);
}

KVRSharedCodeDialog::~KVRSharedCodeDialog() = default;

void KVRSharedCodeDialog::InitUI()
{
    m_pCodeEdit = new QLineEdit(this);
    auto* pInputRow = new QHBoxLayout;
    pInputRow->addWidget(new QLabel(QStringLiteral("请输入分享码："), this));
    pInputRow->addWidget(m_pCodeEdit);
    pInputRow->setSpacing(20);
    pInputRow->setContentsMargins(30, 25, 30, 10);

    m_pOKButton = new QPushButton(QStringLiteral("确定"), this);
    // The style rules built for "OKButton" below find the button by this object name, so the two
    // must change together.
    m_pOKButton->setObjectName(QStringLiteral("OKButton"));
    auto* pButtonRow = new QHBoxLayout;
    pButtonRow->addStretch();
    pButtonRow->addWidget(m_pOKButton);
    pButtonRow->addStretch();

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(MakeTitleRow(QStringLiteral("分享码"), &m_pTitleLabel, &m_pCloseButton));
    pLayout->addLayout(pInputRow);
    pLayout->addLayout(pButtonRow);
    pLayout->addStretch();
    pLayout->setContentsMargins(5, 5, 5, 5);
    setFixedSize(425, 188);
    m_pCodeEdit->setFocus();
    setStyleSheet(BaseStyleSheet() + LineEditStyle() + ActionButtonStyle("OKButton", 100));
}

void KVRSharedCodeDialog::SetCloudServiceTool(KVRCloudServiceTool* pCloudServiceTool)
{
    m_pCloudServiceTool = pCloudServiceTool;
}

void KVRSharedCodeDialog::SetLayerRootNodeID(const QString& strNodeID)
{
    m_strLayerNodeID = strNodeID;
}

void KVRSharedCodeDialog::SetPlotRootNodeID(const QString& strNodeID)
{
    m_strPlotNodeID = strNodeID;
}

// Checks the code, then drives the import dialog from loading to its modal run. An empty code
// keeps this dialog open; past that point it is closed even if loading fails.
void KVRSharedCodeDialog::SlotShowSharedData()
{
    const QString strCode = m_pCodeEdit->text();
    if (strCode.isEmpty()) {
        KVRPrompt::Information(this, QStringLiteral("提示"), QStringLiteral("分享码不能为空!"));
        return;
    }
    close();
    // A child of this dialog, so it goes when the opener deletes this one.
    auto* pImportDialog = new KVRGetSharedFileDialog(this);
    // Passed straight on, since the opener knows this dialog and not the one created here.
    connect(pImportDialog, &KVRGetSharedFileDialog::SignalParentIDList, this, &KVRSharedCodeDialog::SignalParentIDList);
    connect(pImportDialog, &KVRGetSharedFileDialog::SignalRefreshCloudStorage, this,
            &KVRSharedCodeDialog::SignalRefreshCloudStorage);
    connect(pImportDialog, &KVRGetSharedFileDialog::SignalInsertTarget, this, &KVRSharedCodeDialog::SignalInsertTarget);
    connect(pImportDialog, &KVRGetSharedFileDialog::SignalSendNavigateList, this,
            &KVRSharedCodeDialog::SignalSendNavigateList);
    pImportDialog->SetCloudServiceTool(m_pCloudServiceTool);
    // LoadShare overwrites this on success, and on failure it is not read.
    int nShareType = 5;
    if (!pImportDialog->LoadShare(strCode, nShareType))
        return;
    // The type of the share selects the root folder offered as target and the page the opener
    // should turn to: layers get "1", the rest "0".
    if (nShareType == KVRCloudLayerFolder || nShareType == KVRCloudLayerFile) {
        pImportDialog->SetTargetRoot(m_strLayerNodeID);
        emit SignalTitleTurnPage(QStringLiteral("1"));
    } else {
        pImportDialog->SetTargetRoot(m_strPlotNodeID);
        emit SignalTitleTurnPage(QStringLiteral("0"));
    }
    // Blocks until the import dialog closes, so the list and tree have to be filled before it.
    pImportDialog->exec();
}

KVRGetSharedFileDialog::KVRGetSharedFileDialog(QWidget* parent)
    : KVRTitleBandDialog(parent)
    , m_pCloudTreeWidgetTool(std::make_unique<KVRCloudTreeWidgetTool>())
{
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(MakeTitleRow(QStringLiteral("导入分享"), &m_pTitleLabel), 1);
    InitContentUI(pLayout);
    pLayout->setContentsMargins(5, 5, 5, 5);
    setFixedSize(490, 360);
    setStyleSheet(BaseStyleSheet() + ActionButtonStyle("ImportButton", 100) + FolderViewStyle() +
                  QStringLiteral("QLabel#InfoLabel{color:rgb(242,242,242);}"
                                 "QListWidget::indicator:checked{image:url(:/Images/kvr_icon/cloud/main/xuanzhong.png);}"
                                 "QListWidget::indicator:unchecked{image:url(:/Images/kvr_icon/cloud/main/weixuanzhong.png);}"));

    connect(m_pListWidget, &QListWidget::itemDoubleClicked, this, &KVRGetSharedFileDialog::SlotItemDoubleClicked);
    connect(m_pListWidget, &QListWidget::itemClicked, this, &KVRGetSharedFileDialog::SlotItemClicked);
    // Double-clicking and expanding a tree folder both end in the same loading slot; this signal
    // also carries a column, hence the overload with an int.
    connect(m_pTreeWidget, &QTreeWidget::itemDoubleClicked, this,
            qOverload<QTreeWidgetItem*, int>(&KVRGetSharedFileDialog::SlotShowChild));
    ConnectExpanded(true);
    connect(m_pImportButton, &QPushButton::clicked, this, &KVRGetSharedFileDialog::SlotImportSharedData);
}

// Defined here, where the tree tool is a complete type, as unique_ptr needs to delete it.
KVRGetSharedFileDialog::~KVRGetSharedFileDialog() = default;

void KVRGetSharedFileDialog::InitContentUI(QVBoxLayout* pLayout)
{
    // Both hints stay empty until SetTargetRoot, because their wording depends on the type of the
    // share.
    m_pListHintLabel = new QLabel(this);
    m_pTreeHintLabel = new QLabel(this);
    auto* pHintRow = new QHBoxLayout;
    pHintRow->addWidget(m_pListHintLabel);
    pHintRow->addWidget(m_pTreeHintLabel);
    pHintRow->setSpacing(20);

    m_pListWidget = new QListWidget(this);
    m_pListWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTreeWidget = new QTreeWidget(this);
    m_pTreeWidget->setHeaderHidden(true);
    auto* pViewRow = new QHBoxLayout;
    pViewRow->addWidget(m_pListWidget);
    pViewRow->addWidget(m_pTreeWidget);
    pViewRow->setSpacing(20);

    m_pImportButton = new QPushButton(QStringLiteral("导入"), this);
    m_pImportButton->setObjectName(QStringLiteral("ImportButton"));
    auto* pButtonRow = new QHBoxLayout;
    pButtonRow->addStretch();
    pButtonRow->addWidget(m_pImportButton);
    pButtonRow->addStretch();

    auto* pContent = new QVBoxLayout;
    pContent->addLayout(pHintRow);
    pContent->addLayout(pViewRow);
    pContent->addLayout(pButtonRow);
    pContent->setContentsMargins(20, 10, 20, 15);
    pContent->setSpacing(20);
    pLayout->addLayout(pContent, 15);
}

// The service is used directly for the share and through the tree tool for the user's own folders,
// so both get it. Call this before LoadShare, which fails without a service.
void KVRGetSharedFileDialog::SetCloudServiceTool(KVRCloudServiceTool* pCloudServiceTool)
{
    m_pCloudServiceTool = pCloudServiceTool;
    m_pCloudTreeWidgetTool->SetCloudServiceTool(pCloudServiceTool);
}

// Fetches the top level of a share into the list. There are two kinds of failure: the request
// itself fails, or it succeeds with a result code other than 1. The list, code and type are
// replaced only after both checks, so a failure leaves the former ones. Also called again by
// SlotItemClicked to return to the top level.
bool KVRGetSharedFileDialog::LoadShare(const QString& strShareCode, int& nShareType)
{
    if (!m_pCloudServiceTool)
        return false;
    QList<KVRResultData> nodes;
    int nResultCode = 0;
    if (!m_pCloudServiceTool->GetSharedContent(strShareCode, nodes, nResultCode)) {
        ShowNetworkError(this);
        return false;
    }
    if (nResultCode != 1) {
        ShowShareErrorMessage(this, nResultCode);
        return false;
    }
    KVRListIWidgetTool::SetListContent(m_pListWidget, nodes);
    m_strShareCode = strShareCode;
    // The first node stands for the whole share: its id marks the top folder for the way back and
    // its type decides between layers and plots. An empty share has no id and takes the default
    // type.
    m_strShareNodeID = nodes.isEmpty() ? QString() : nodes.first().guid;
    m_nShareType = nodes.isEmpty() ? 5 : nodes.first().nodeType;
    nShareType = m_nShareType;
    return true;
}

// Codes outside the table show nothing; LoadShare still reports the failure to its caller.
void KVRGetSharedFileDialog::ShowShareErrorMessage(QWidget* pParent, int nResultCode)
{
    static const struct
    {
        int code;
        const char* text;
    } messages[] = {{4, "分享码不存在！"}, {5, "分享码无效！"}, {6, "分享码已过期！"},
                    {7, "分享密码为空！"}, {8, "分享密码错误！"}, {9, "分享已经关闭！"}};
    for (const auto& message : messages)
        if (message.code == nResultCode)
            KVRPrompt::Information(pParent, QStringLiteral("呃，有情况"), QString::fromUtf8(message.text));
}

// Uses the type stored by LoadShare, which must have succeeded before. It chooses the hints and is
// passed on to the tree tool along with the root.
void KVRGetSharedFileDialog::SetTargetRoot(const QString& strRootGuid)
{
    m_strTargetRootID = strRootGuid;
    const bool bLayers = m_nShareType == KVRCloudLayerFolder || m_nShareType == KVRCloudLayerFile;
    m_pListHintLabel->setText(bLayers ? QStringLiteral("请选择要导入的文件") : QStringLiteral("请选择要导入的标绘"));
    m_pTreeHintLabel->setText(bLayers ? QStringLiteral("请选择云端图层目录") : QStringLiteral("请选择云端标绘目录"));
    // Items expanded while the tree is being filled would otherwise call SlotShowChild in the
    // middle of it.
    ConnectExpanded(false);
    m_pCloudTreeWidgetTool->InitContent(m_pTreeWidget, strRootGuid, static_cast<KVRCloudNodeType>(m_nShareType),
                                        KVRUploadOperation);
    ConnectExpanded(true);
}

// Replaces the list with the children of one shared folder. A failed request is only logged and
// the current list stays.
void KVRGetSharedFileDialog::ShowSharedChildren(const QString& strFolderGuid)
{
    if (!m_pCloudServiceTool)
        return;
    QList<KVRResultData> nodes;
    if (!m_pCloudServiceTool->GetSharedChildNode(strFolderGuid, nodes, m_strShareCode, QString())) {
        qDebug().noquote() << QStringLiteral("获取分享子节点失败");
        return;
    }
    KVRListIWidgetTool::SetListContent(m_pListWidget, nodes);
    // Must follow the refill, which replaces the list's content, and must end up as row 0, where
    // SlotItemClicked looks for it.
    KVRListIWidgetTool::InsertBackItem(m_pListWidget);
}

// Opens a shared folder. Files and rows of another item class are ignored.
void KVRGetSharedFileDialog::SlotItemDoubleClicked(QListWidgetItem* pItem)
{
    auto* pCloudItem = dynamic_cast<KVRCloudListWidgetItem*>(pItem);
    if (!pCloudItem || !IsFolderType(pCloudItem->GetNodeType()))
        return;
    const QString strGuid = pCloudItem->GetNodeId();
    // The list works as a stack of folders to go back to. The top folder of the share adds
    // nothing, so an empty stack means its level. Opening top folder R, then A in it, then B in A
    // stores R and A; going back shows A, then the content of R, then the share itself.
    if (strGuid != m_strShareNodeID && !pCloudItem->GetDataInfo().isEmpty())
        m_listParentNodeID.append(pCloudItem->GetDataInfo());
    // The item goes with the list's refill.
    ShowSharedChildren(strGuid);
}

// Goes up one level when the back row is clicked. Both position and text are tested, so an entry
// elsewhere that happens to bear the same text does nothing.
void KVRGetSharedFileDialog::SlotItemClicked(QListWidgetItem* pItem)
{
    if (!pItem || m_pListWidget->row(pItem) != 0 ||
        pItem->text().compare(QString::fromUtf8(kBackText), Qt::CaseInsensitive) != 0)
        return;
    // Nothing left to go back to, so the share is loaded anew by its stored code; that list has no
    // back row. The type it returns is already kept in the member.
    if (m_listParentNodeID.isEmpty()) {
        int nShareType = 5;
        LoadShare(m_strShareCode, nShareType);
        return;
    }
    // Taking the entry off keeps the stack in step with the level shown.
    ShowSharedChildren(m_listParentNodeID.takeLast());
}

// Drops the column that itemDoubleClicked sends and shares the loading below.
void KVRGetSharedFileDialog::SlotShowChild(QTreeWidgetItem* pItem, int)
{
    SlotShowChild(pItem);
}

void KVRGetSharedFileDialog::SlotShowChild(QTreeWidgetItem* pItem)
{
    // OpenFolder may expand the item, and with the signal still connected that would call this
    // slot again from within itself.
    ConnectExpanded(false);
    m_pCloudTreeWidgetTool->OpenFolder(pItem);
    ConnectExpanded(true);
}

// Pairs of calls with false and then true enclose code that changes the tree; each false needs its
// true, or expanding a folder no longer loads it.
void KVRGetSharedFileDialog::ConnectExpanded(bool bConnect)
{
    const auto slot = qOverload<QTreeWidgetItem*>(&KVRGetSharedFileDialog::SlotShowChild);
    // UniqueConnection keeps a repeated call from linking the slot twice, which would load a
    // folder twice per expansion. It works because the slot is a member function and not a lambda.
    if (bConnect)
        connect(m_pTreeWidget, &QTreeWidget::itemExpanded, this, slot, Qt::UniqueConnection);
    else
        disconnect(m_pTreeWidget, &QTreeWidget::itemExpanded, this, slot);
}

// Collects the ticked rows, checks the target folder, sends the import, then settles name clashes
// and tells the opener where the data went. An early return leaves the dialog open, so the user
// can choose again.
void KVRGetSharedFileDialog::SlotImportSharedData()
{
    QStringList listGuids;
    QList<KVRCloudListWidgetItem*> listItems;
    for (int i = 0; i < m_pListWidget->count(); ++i) {
        auto* pItem = dynamic_cast<KVRCloudListWidgetItem*>(m_pListWidget->item(i));
        // The checkable flag is tested as well, so rows without a box, whatever their state, are
        // left out.
        if (pItem && (pItem->flags() & Qt::ItemIsUserCheckable) && pItem->checkState() == Qt::Checked) {
            listGuids << pItem->GetNodeId();
            listItems << pItem;
        }
    }
    auto* pTarget = dynamic_cast<KVRCloudTreeWidgetItem*>(m_pTreeWidget->currentItem());
    if (!pTarget) {
        KVRPrompt::Information(nullptr, QStringLiteral("提示"), QStringLiteral("要先选中导入到哪个文件夹里啦！"));
        return;
    }
    if (!m_pCloudServiceTool)
        return;
    const QString strTarget = pTarget->GetNodeGuid();
    QStringList listClashNames;
    // Clashes have to be looked up before the import; afterwards the new copies would themselves
    // be found in the target. Only file shares of layers are examined.
    if (m_nShareType == KVRCloudLayerFile) {
        for (KVRCloudListWidgetItem* pItem : qAsConst(listItems)) {
            bool bExists = false;
            // A failed lookup counts as no clash, so it does not stop the import.
            if (m_pCloudTreeWidgetTool->IsExists(pItem->GetFileName(), strTarget, bExists) && bExists)
                listClashNames << pItem->GetFileName();
        }
    }
    // A folder cannot be stored in itself, so the target must not be among the ticked folders.
    if (IsFolderType(m_nShareType) && listGuids.contains(strTarget)) {
        KVRPrompt::Information(this, QStringLiteral("云端"), QStringLiteral("咦，这是要存入自己吗？不可以啦!"));
        return;
    }
    // Starts as -1 so that a call that fails without setting a code is reported as a network error
    // below.
    int nResultCode = -1;
    if (!m_pCloudServiceTool->AddShareData(listGuids, strTarget, nResultCode)) {
        // Only 2 and -1 show a message; 0 is just logged, and other codes end the import silently.
        if (nResultCode == 2)
            KVRPrompt::Information(nullptr, QStringLiteral("提示"), QStringLiteral("用户空间不够"));
        else if (nResultCode == 0)
            qDebug().noquote() << QStringLiteral("服务器异常");
        else if (nResultCode == -1)
            ShowNetworkError(this);
        return;
    }
    // Comes before the signals, so a refresh they trigger in the opener can already see the new
    // names.
    if (m_nShareType == KVRCloudLayerFile && !listClashNames.isEmpty())
        RenameClashCopies(strTarget, listClashNames);
    emit SignalInsertTarget(strTarget);
    emit SignalRefreshCloudStorage();
    QList<KVRNavigateBarInfo> listNavigate;
    QStringList listParentIds;
    // Yields the path of the target folder in two forms, navigation entries and parent ids, so the
    // opener can move to where the data was stored.
    KVRCloudTreeWidgetTool::FolderPath(pTarget, listNavigate, listParentIds);
    emit SignalParentIDList(listParentIds);
    emit SignalSendNavigateList(listNavigate);
    close();
}

// Runs after the import has succeeded, so failures here are logged and the import still counts as
// done. The caller has already checked that the service is set.
void KVRGetSharedFileDialog::RenameClashCopies(const QString& strTarget, const QStringList& listClashNames)
{
    QList<KVRResultData> children;
    if (!m_pCloudServiceTool->GetChildNode(strTarget, children))
        qDebug().noquote() << QStringLiteral("插入分享，重名检测前获取子节点失败");
    for (const QString& strName : listClashNames) {
        QString strBase, strExtension;
        SplitLastExtension(strName, strBase, strExtension);
        for (const KVRResultData& child : qAsConst(children)) {
            QString strChildBase, strChildExtension;
            SplitLastExtension(child.nodeName, strChildBase, strChildExtension);
            if (strChildBase.compare(strBase, Qt::CaseInsensitive) != 0 ||
                strChildExtension.compare(strExtension, Qt::CaseInsensitive) == 0)
                continue;
            if (!m_pCloudServiceTool->RenameNode(child.guid, KVRListIWidgetTool::TimeStampedName(strName)))
                qDebug().noquote() << QStringLiteral("插入分享，重命名失败");
            // At most one child is renamed for each clashing name, whether or not the rename
            // worked.
            break;
        }
    }
}

} // namespace KVR
