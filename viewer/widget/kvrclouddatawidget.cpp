/*
 * Browses cloud folders in an icon grid with a breadcrumb, a back button and a search box.
 * m_strCurrentRootNodeID is the open folder, m_listLastRootNodeID holds the folders passed on the
 * way to it, and m_listNavigateInfo holds the breadcrumb, which ends with the open folder. The
 * navigation slots have to keep these three in step. An empty string at the end of
 * m_listLastRootNodeID marks a search page. The grid is refilled from m_listNodeData, whose heap
 * nodes this widget owns.
 */
#include "widget/kvrclouddatawidget.h"

#include "dialog/kvrprompt.h"
#include "tool/kvrcloudservicetool.h"
#include "tool/kvrcloudtreewidgettool.h"
#include "tool/kvrdeferredcloseguard.h"
#include "tool/kvrlistiwidgettool.h"
#include "widget/kvrcloudlistwidget.h"
#include "widget/kvrcloudlistwidgetitem.h"
#include "widget/kvrcontroltoolbutton.h"
#include "widget/kvrenteredlineedit.h"

#include <QAction>
#include <QDebug>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace KVR {

namespace {

// SlotPathSwitch recognises a search entry by this text, so it has to stay part of what
// SearchEntryName builds.
const char* const kSearchMark = "的搜索结果";

QString SearchEntryName(const QString& strText)
{
    return QStringLiteral("“%1”的搜索结果").arg(strText);
}

// The breadcrumb text of a folder: the two root folders by their page names.
QString DisplayName(const QString& strNodeName)
{
    if (strNodeName.compare(QLatin1String("KVRLayer"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("云端图层");
    if (strNodeName.compare(QLatin1String("KVRPlot"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("云端标绘");
    return strNodeName;
}

} // namespace

KVRCloudDataWidget::KVRCloudDataWidget(int nKind, QWidget* parent)
    : QWidget(parent)
    , m_nWidgetKind(nKind)
    , m_pTreeTool(std::make_unique<KVRCloudTreeWidgetTool>())
{
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    // The Make functions create the widgets that the connections below refer to, so they run
    // first.
    pLayout->addWidget(MakeToolRow());
    pLayout->addLayout(MakePathRow());
    MakeGrid();
    pLayout->addWidget(m_pListWidget);
    setContentsMargins(0, 0, 0, 0);
    setStyleSheet(QStringLiteral("font-size:12px; font-family:'Microsoft YaHei';"));

    m_pMenu = new QMenu(this);
    m_pRenameAction = new QAction(QStringLiteral("重命名"), this);
    m_pOpenDirAction = new QAction(QStringLiteral("打开所在目录"), this);

    connect(m_pSearchAction, &QAction::triggered, this, &KVRCloudDataWidget::SlotDoSearch);
    connect(m_pSearchEdit, &KVREnteredLineEdit::entered, this, &KVRCloudDataWidget::SlotDoSearch);
    connect(m_pSearchEdit, &QLineEdit::textChanged, this, &KVRCloudDataWidget::SlotSearchTextChanged);
    connect(m_pGetShareButton, &QToolButton::clicked, this, &KVRCloudDataWidget::SlotShowGetSharedDialog);
    connect(m_pNewFolderButton, &QToolButton::clicked, this, &KVRCloudDataWidget::SlotNewFloder);
    connect(m_pDeleteButton, &QToolButton::clicked, this, &KVRCloudDataWidget::SlotDelete);
    connect(m_pShareButton, &QToolButton::clicked, this, &KVRCloudDataWidget::SlotShare);
    connect(m_pListWidget, &QListWidget::itemDoubleClicked, this, &KVRCloudDataWidget::SlotItemDoubleClicked);
    connect(m_pListWidget, &QWidget::customContextMenuRequested, this,
            &KVRCloudDataWidget::SlotCustomContextMenuRequested);
    connect(m_pBackButton, &QPushButton::clicked, this, &KVRCloudDataWidget::SlotBack);
    connect(m_pRenameAction, &QAction::triggered, this, &KVRCloudDataWidget::SlotOpenEdit);
    connect(m_pOpenDirAction, &QAction::triggered, this, &KVRCloudDataWidget::SlotOpenDirectory);
    connect(m_pListWidget, &QListWidget::itemChanged, this, &KVRCloudDataWidget::SlotCloseEdit);
    connect(m_pListWidget, &KVRCloudListWidget::SignalLeftMouseClickAtEmpty, this,
            &KVRCloudDataWidget::SlotLeftMouseClickAtEmpty);
    connect(m_pListWidget, &KVRCloudListWidget::SignalKeyF2Pressed, this, &KVRCloudDataWidget::SlotOpenEdit);
    connect(m_pUploadButton, &QToolButton::clicked, this, &KVRCloudDataWidget::SlotUpload);
    connect(m_pDownloadButton, &QToolButton::clicked, this, &KVRCloudDataWidget::SlotDownload);
    connect(m_pMoveButton, &QToolButton::clicked, this, &KVRCloudDataWidget::SlotMove);
    connect(m_pNavigateBar, &KVRNavigateBarWidget::SignalLabelClicked, this, &KVRCloudDataWidget::SlotPathSwitch);
}

KVRCloudDataWidget::~KVRCloudDataWidget()
{
    // The nodes are plain heap objects without a Qt parent, so nothing else deletes them.
    ClearNodeList();
}

QWidget* KVRCloudDataWidget::MakeToolRow()
{
    // Each entry holds the address of a button member; the loop below creates the button and
    // stores it there. The order here is the order on screen.
    const struct
    {
        KVRControlToolButton** button;
        const char* icon;
        const char* text;
        int padding;
    } buttons[] = {
        {&m_pDownloadButton, ":/Images/kvr_icon/cloud/main/xiazai.png", " 下载", 20},
        {&m_pShareButton, ":/Images/kvr_icon/cloud/main/fenxiang.png", " 分享", 20},
        {&m_pGetShareButton, ":/Images/kvr_icon/cloud/main/huoqufenxiang.png", " 获取分享", 3},
        {&m_pNewFolderButton, ":/Images/kvr_icon/cloud/main/xinjianwenjiajia.png", " 新建文件夹", 7},
        {&m_pDeleteButton, ":/Images/kvr_icon/cloud/main/shanchu.png", " 删除", 18},
        {&m_pUploadButton, ":/Images/kvr_icon/cloud/main/shangchuan.png", " 上传", 18},
        {&m_pMoveButton, ":/Images/kvr_icon/cloud/main/yidong.png", " 移动", 18},
    };
    auto* pBox = new QGroupBox(this);
    pBox->setContentsMargins(0, 0, 0, 0);
    pBox->setStyleSheet(QStringLiteral("border:0px;background-color:rgb(239,239,239)"));
    auto* pRow = new QHBoxLayout(pBox);
    pRow->setContentsMargins(20, 0, 0, 0);
    pRow->setSpacing(10);
    for (const auto& button : buttons) {
        *button.button = new KVRControlToolButton(QString::fromUtf8(button.icon), pBox);
        (*button.button)->setText(QString::fromUtf8(button.text));
        (*button.button)->SetPadding(button.padding, button.padding);
        pRow->addWidget(*button.button);
    }
    pRow->addStretch();
    return pBox;
}

QLayout* KVRCloudDataWidget::MakePathRow()
{
    m_pBackButton = new QPushButton(this);
    m_pBackButton->setFlat(true);
    m_pBackButton->setToolTip(QStringLiteral("后退"));
    m_pBackButton->setStyleSheet(QStringLiteral(
        "QPushButton{border:none;background-image:url(:/Images/kvr_icon/cloud/main/shangyiji.png);"
        "background-position:center;background-repeat:no-repeat;}"
        "QPushButton:hover,QPushButton:pressed{background-image:url(:/Images/kvr_icon/cloud/main/h-shangyiji.png);}"));
    // The style sheet paints the picture as a background, which gives the button no size of its
    // own.
    m_pBackButton->setFixedSize(QPixmap(QStringLiteral(":/Images/kvr_icon/cloud/main/shangyiji.png")).size());

    m_pNavigateBar = new KVRNavigateBarWidget(this);

    m_pSearchEdit = new KVREnteredLineEdit(this);
    m_pSearchEdit->setFocusPolicy(Qt::ClickFocus);
    m_pSearchEdit->setMinimumHeight(30);
    m_pSearchEdit->setFixedWidth(180);
    m_pSearchEdit->setPlaceholderText(QStringLiteral("搜索"));
    m_pSearchEdit->setStyleSheet(QStringLiteral("border:1px solid rgb(235,235,235);"));
    // The constructor connects this icon's action to the same slot as the entered signal.
    m_pSearchAction = m_pSearchEdit->addAction(QIcon(QStringLiteral(":/Images/kvr_icon/cloud/main/sousuo.png")),
                                               QLineEdit::TrailingPosition);

    auto* pRow = new QHBoxLayout;
    pRow->setContentsMargins(20, 0, 5, 0);
    pRow->addWidget(m_pBackButton);
    pRow->addWidget(m_pNavigateBar);
    pRow->addWidget(m_pSearchEdit);
    return pRow;
}

void KVRCloudDataWidget::MakeGrid()
{
    m_pListWidget = new KVRCloudListWidget(this);
    m_pListWidget->setIconSize(QSize(70, 80));
    m_pListWidget->setResizeMode(QListView::Adjust);
    m_pListWidget->setViewMode(QListView::IconMode);
    // Icon mode would otherwise let the user drag the icons out of the layout.
    m_pListWidget->setMovement(QListView::Static);
    m_pListWidget->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pListWidget->setDragEnabled(false);
    m_pListWidget->setSpacing(20);
    // Needed for customContextMenuRequested, which opens the menu.
    m_pListWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    m_pListWidget->setStyleSheet(QStringLiteral(
        "QListWidget{border: 1px solid rgb(235,235,235);outline:0px;}"
        "QListWidget::item:hover{ background-color: #dedede ;color:#000000;}"
        "QListWidget::item:selected{ background-color: #dedede;color:#000000;}"));
}

// The tree tool works through the same service, so both are switched together. Until a service is
// set, the navigation slots return without loading anything.
void KVRCloudDataWidget::SetCloudServiceTool(KVRCloudServiceTool* pCloudServiceTool)
{
    m_pCloudServiceTool = pCloudServiceTool;
    m_pTreeTool->SetCloudServiceTool(pCloudServiceTool);
}

void KVRCloudDataWidget::SetSceneDataTreeWidget(KVRSceneDataTreeWidget* pSceneDataTree)
{
    m_pSceneDataTree = pSceneDataTree;
}

void KVRCloudDataWidget::SetLayerRootNodeID(QString strLayerRootNodeID)
{
    m_strLayerRootNodeID = strLayerRootNodeID;
}

void KVRCloudDataWidget::SetPlotRootNodeID(QString strPlotRootNodeID)
{
    m_strPlotRootNodeID = strPlotRootNodeID;
}

// Loads the grid only: the way back and the breadcrumb are the caller's to set. The ID is stored
// and the old grid emptied before the request, so a failed request leaves the page on the new
// folder instead of the old contents.
void KVRCloudDataWidget::SetCurrentRootNodeID(const QString& strNodeID)
{
    m_strCurrentRootNodeID = strNodeID;
    ClearNodeList();
    m_pListWidget->clear();
    if (!m_pCloudServiceTool)
        return;
    QList<KVRResultData> nodes;
    if (!m_pCloudServiceTool->GetChildNode(strNodeID, nodes)) {
        ShowNetworkError();
        qDebug().noquote() << (strNodeID.isEmpty() ? QStringLiteral("CurrentRootNodeID为空，需要重新登录")
                                                   : QStringLiteral("获取节点 %1 子目录结构失败").arg(strNodeID));
    }
    SetNodes(nodes);
}

QString KVRCloudDataWidget::GetCurrentRootNodeID() const
{
    return m_strCurrentRootNodeID;
}

QStringList KVRCloudDataWidget::GetLastRootNodeIDList() const
{
    return m_listLastRootNodeID;
}

QList<KVRNavigateBarInfo> KVRCloudDataWidget::GetNavigateList() const
{
    return m_listNavigateInfo;
}

// With {R, A, ""} the page shows search results, with {R, A} it shows a folder. A folder with an
// empty ID must therefore not get into the list.
bool KVRCloudDataWidget::IsSearchPage() const
{
    return !m_listLastRootNodeID.isEmpty() && m_listLastRootNodeID.last().isEmpty();
}

void KVRCloudDataWidget::SlotRefreshCurPage(const QString& strParentGuid)
{
    // Its requests wait in nested loops, where the window may be closed.
    KVRDeferredCloseGuard guard(window());
    // On a search page, clearing a filled box runs SlotBack through textChanged, which takes off
    // the search marker and its breadcrumb entry if its request succeeds. The folder asked for is
    // loaded after that.
    m_pSearchEdit->clear();
    SetSearchPageButtons(false);
    SetCurrentRootNodeID(strParentGuid);
}

// Stores the way back without reloading. A caller that jumps to another folder also has to set the
// breadcrumb and refresh the page, or the three disagree.
void KVRCloudDataWidget::SlotSetLastRootNodeIDList(const QStringList& strParentIDList)
{
    m_listLastRootNodeID = strParentIDList;
}

void KVRCloudDataWidget::SlotReInitNavigateBar(QList<KVRNavigateBarInfo> listNavigateInfo)
{
    m_listNavigateInfo = listNavigateInfo;
    m_pNavigateBar->SetNavigateList(m_listNavigateInfo, false);
}

void KVRCloudDataWidget::SlotItemDoubleClicked(QListWidgetItem* pItem)
{
    KVRDeferredCloseGuard guard(window());
    auto* pCloudItem = dynamic_cast<KVRCloudListWidgetItem*>(pItem);
    // Only items of data kind 4 can be opened; a double click on others does nothing.
    if (!pCloudItem || pCloudItem->GetDataKind() != 4)
        return;
    // The path to a search hit is not known here, so SlotOpenDirectory asks the service for it and
    // rebuilds both lists.
    if (IsSearchPage()) {
        SlotOpenDirectory();
        return;
    }
    if (!m_pCloudServiceTool)
        return;
    // The item goes with the grid's refill.
    const QString strGuid = pCloudItem->GetNodeId();
    const QString strName = pCloudItem->text();
    QList<KVRResultData> nodes;
    if (!m_pCloudServiceTool->GetChildNode(strGuid, nodes)) {
        qDebug().noquote() << QStringLiteral("打开文件夹失败");
        return;
    }
    // The page changes only after the request has succeeded, so a failure leaves the old folder
    // fully usable.
    SetNodes(nodes);
    // The old folder has to be appended before the current ID is overwritten. With {R} and A open,
    // opening B gives {R, A} and B as the current folder.
    m_listLastRootNodeID.append(m_strCurrentRootNodeID);
    m_strCurrentRootNodeID = strGuid;
    m_listNavigateInfo.append({strGuid, strName});
    m_pNavigateBar->SetNavigateList(m_listNavigateInfo, false);
}

void KVRCloudDataWidget::SlotBack()
{
    KVRDeferredCloseGuard guard(window());
    // The request waits in a nested loop in which a second click could take another entry off the
    // list. Each way out has to enable the button again.
    m_pBackButton->setEnabled(false);
    m_pSearchEdit->clearFocus();
    if (!m_pCloudServiceTool || m_listLastRootNodeID.isEmpty()) {
        m_pBackButton->setEnabled(true);
        return;
    }
    // An empty target is the search marker: the search started in the current folder.
    const QString strTarget = m_listLastRootNodeID.takeLast();
    // With {R, A} and B open, A is loaded and {R} remains. With {R, A, ""} and B open, B is loaded
    // again and {R, A} remains.
    const QString strFolder = strTarget.isEmpty() ? m_strCurrentRootNodeID : strTarget;
    QList<KVRResultData> nodes;
    if (!m_pCloudServiceTool->GetChildNode(strFolder, nodes)) {
        qDebug().noquote() << QStringLiteral("获取子节点失败");
        // The entry was taken off before the request, so a failure puts it back, the empty marker
        // included.
        m_listLastRootNodeID.append(strTarget);
        m_pBackButton->setEnabled(true);
        return;
    }
    SetNodes(nodes);
    if (strTarget.isEmpty()) {
        // Off the search page already, so the cleared box does not come back here.
        m_pSearchEdit->clear();
        SetSearchPageButtons(false);
    } else {
        m_strCurrentRootNodeID = strTarget;
    }
    // Drops the folder just left or, coming from a search, the search entry.
    if (!m_listNavigateInfo.isEmpty())
        m_listNavigateInfo.removeLast();
    m_pNavigateBar->SetNavigateList(m_listNavigateInfo, false);
    m_pBackButton->setEnabled(true);
}

void KVRCloudDataWidget::SlotSearchTextChanged(const QString& strText)
{
    // Emptying the box on a search page returns to the folder. SlotBack removes the marker before
    // it clears the box, so this does not call itself again.
    if (IsSearchPage() && strText.isEmpty())
        SlotBack();
}

void KVRCloudDataWidget::SlotPathSwitch(const QString& strText)
{
    KVRDeferredCloseGuard guard(window());
    // The signal carries either the name of a search entry, which repeats the search, or a
    // folder's ID.
    if (strText.contains(QString::fromUtf8(kSearchMark), Qt::CaseInsensitive)) {
        m_pNavigateBar->setEnabled(false);
        SlotDoSearch();
        m_pNavigateBar->setEnabled(true);
        return;
    }
    // An ID that is not in the list, such as the open folder's own, changes nothing.
    const int nIndex = m_listLastRootNodeID.indexOf(strText);
    if (nIndex < 0)
        return;
    m_listLastRootNodeID = m_listLastRootNodeID.mid(0, nIndex);
    // The breadcrumb also keeps the clicked folder, hence one more entry than the way back. With
    // {R, A, B} and C open, clicking A gives index 1: the way back becomes {R}, the breadcrumb R,
    // A, and A is loaded.
    m_listNavigateInfo = m_listNavigateInfo.mid(0, nIndex + 1);
    m_pNavigateBar->SetNavigateList(m_listNavigateInfo, false);
    SetCurrentRootNodeID(strText);
    emit SignalRecordUserOperation(KindCode("0037", "0027"), QString(), QString());
}

// The caller fills in where and what to search; the name comes from the search box. On failure the
// box may still be disabled, so a caller that gets false has to enable it again, as
// SearchBelowRoot does.
bool KVRCloudDataWidget::DoSearchByParam(KVRCloudSearchParam& param, KVRServicesReturnedData& reply)
{
    if (m_pSearchEdit->text().isEmpty()) {
        // The box is already empty, so Qt would send no change. Emitting it by hand lets
        // SlotSearchTextChanged leave a search page.
        emit m_pSearchEdit->textChanged(QString());
        return false;
    }
    m_pSearchEdit->setEnabled(false);
    // A search started from a search page replaces the earlier one, so markers and search entries
    // do not pile up and one step back still reaches the folder.
    if (IsSearchPage()) {
        m_listLastRootNodeID.removeLast();
        if (!m_listNavigateInfo.isEmpty())
            m_listNavigateInfo.removeLast();
    }
    param.nodeName = m_pSearchEdit->text();
    // A service that is not set counts as a failed query.
    if (!m_pCloudServiceTool || !m_pCloudServiceTool->QueryChildLikeNodeName(param, reply)) {
        KVRPrompt::Information(this, QStringLiteral("有点问题"), QStringLiteral("啊哈，服务器是不是挂了，等会儿再搜吧！"));
        qDebug().noquote() << QStringLiteral("搜索查询失败");
        return false;
    }
    // The marker goes in only after the query has succeeded. The current folder ID stays as it
    // was, which is how SlotBack finds the folder the search began in.
    m_listLastRootNodeID.append(QString());
    m_listNavigateInfo.append({m_strCurrentRootNodeID, SearchEntryName(param.nodeName)});
    m_pNavigateBar->SetNavigateList(m_listNavigateInfo, true);
    m_pSearchEdit->setEnabled(true);
    SetSearchPageButtons(true);
    return true;
}

// Takes ownership of the nodes. Nodes already held may be passed again, for example as a filtered
// part of the present list: they are kept and the rest deleted. Each pointer may appear only once,
// because ClearNodeList deletes every entry.
void KVRCloudDataWidget::SetNodeList(const QList<KVRResultData*>& listNodeData)
{
    for (KVRResultData* pNode : qAsConst(m_listNodeData))
        if (!listNodeData.contains(pNode))
            delete pNode;
    m_listNodeData = listNodeData;
    FillGrid();
}

bool KVRCloudDataWidget::SearchBelowRoot(const char* szNodeType, const char* szRootFolderName)
{
    KVRCloudSearchParam param;
    // The search starts at the first breadcrumb entry, not at the open folder. Without a
    // breadcrumb the parent ID is empty.
    param.parentGuid = m_listNavigateInfo.isEmpty() ? QString() : m_listNavigateInfo.first().strNodeGuid;
    // A single page is requested, so hits beyond 10000 are not shown.
    param.pageIndex = QStringLiteral("1");
    param.count = QStringLiteral("10000");
    param.nodeType = QString::fromLatin1(szNodeType);
    KVRServicesReturnedData reply;
    if (!DoSearchByParam(param, reply)) {
        m_pSearchEdit->setEnabled(true);
        return false;
    }
    QList<KVRResultData*> listFound;
    for (const KVRResultData& node : qAsConst(reply.nodes)) {
        // The root folders can match the search text too; they are left out by name, ignoring
        // case.
        if (node.nodeName.compare(QLatin1String("KVRRoot"), Qt::CaseInsensitive) == 0 ||
            node.nodeName.compare(QLatin1String(szRootFolderName), Qt::CaseInsensitive) == 0)
            continue;
        listFound.append(new KVRResultData(node));
    }
    SetNodeList(listFound);
    return true;
}

// Adds a breadcrumb entry but none to the way back. The breadcrumb is therefore one entry longer,
// which SlotPathSwitch counts on.
void KVRCloudDataWidget::AppendRootBreadcrumb(const QString& strRootGuid, const QString& strName)
{
    m_listNavigateInfo.append({strRootGuid, strName});
    m_pNavigateBar->SetNavigateList(m_listNavigateInfo, false);
}

// Both layer kinds take the first code, any other kind the second: KindCode("0037", "0027") gives
// "0037" on a layer page.
QString KVRCloudDataWidget::KindCode(const char* szLayerCode, const char* szPlotCode) const
{
    const bool bLayers = m_nWidgetKind == KVRCloudLayerFolder || m_nWidgetKind == KVRCloudLayerFile;
    return QString::fromLatin1(bLayers ? szLayerCode : szPlotCode);
}

void KVRCloudDataWidget::SlotOpenDirectory()
{
    KVRDeferredCloseGuard guard(window());
    auto* pItem = dynamic_cast<KVRCloudListWidgetItem*>(m_pListWidget->currentItem());
    if (!pItem || !m_pCloudServiceTool)
        return;
    // Copied because refilling the grid deletes the item.
    const QString strFolder = pItem->GetDataInfo();
    KVRServicesReturnedData reply;
    if (!m_pCloudServiceTool->GetAllParentName(strFolder, reply)) {
        qDebug().noquote() << QStringLiteral("获取全部父节点失败");
        ShowNetworkError();
        return;
    }
    // The reply runs from the folder up to the user's root; both lists run down from the root.
    QStringList listIds;
    QList<KVRNavigateBarInfo> listNavigate;
    for (const KVRResultData& node : qAsConst(reply.nodes)) {
        listIds.prepend(node.guid);
        listNavigate.prepend({node.guid, DisplayName(node.nodeName)});
    }
    // For a reply of F, A, L, Root both lists start as Root, L, A, F. The breadcrumb drops Root
    // and becomes L, A, F. The way back also drops F, which becomes the current folder, and is
    // left with L, A. The checks cover replies too short for this.
    if (!listNavigate.isEmpty())
        listNavigate.removeFirst();
    if (!listIds.isEmpty())
        listIds.removeLast();
    if (!listIds.isEmpty())
        listIds.removeFirst();
    m_listLastRootNodeID = listIds;
    m_listNavigateInfo = listNavigate;
    m_pNavigateBar->SetNavigateList(m_listNavigateInfo, false);
    // Cleared only after the lists have been replaced: with the search marker gone, the change of
    // text does not start SlotBack.
    m_pSearchEdit->clear();
    SetCurrentRootNodeID(strFolder);
    SetSearchPageButtons(false);
}

void KVRCloudDataWidget::SlotCustomContextMenuRequested(const QPoint& pos)
{
    // The menu is rebuilt for each request, since the second entry belongs to search pages only.
    // Both actions have this widget as parent, so clear() removes them without deleting them.
    m_pMenu->clear();
    m_pMenu->addAction(m_pRenameAction);
    if (IsSearchPage())
        m_pMenu->addAction(m_pOpenDirAction);
    // A click beside the items opens no menu. The position is relative to the viewport, not to the
    // list's frame, so the viewport has to map it.
    if (m_pListWidget->itemAt(pos))
        m_pMenu->popup(m_pListWidget->viewport()->mapToGlobal(pos));
}

void KVRCloudDataWidget::SlotLeftMouseClickAtEmpty()
{
    if (QListWidgetItem* pItem = m_pListWidget->currentItem()) {
        pItem->setSelected(false);
        // A rename still open on the current item is ended here, before the selection and the
        // focus go.
        auto* pCloudItem = dynamic_cast<KVRCloudListWidgetItem*>(pItem);
        if (pCloudItem && pCloudItem->IsEditing())
            SlotCloseEdit(pItem);
    }
    m_pListWidget->clearSelection();
    m_pListWidget->clearFocus();
}

void KVRCloudDataWidget::ClearNodeList()
{
    qDeleteAll(m_listNodeData);
    // qDeleteAll leaves the dead pointers in the list, and a second call would delete them again.
    m_listNodeData.clear();
}

void KVRCloudDataWidget::FillGrid()
{
    // This deletes the items, so an item pointer must not be used after a refill; slots copy what
    // they need beforehand.
    m_pListWidget->clear();
    // One layout pass for the whole grid instead of one per item.
    m_pListWidget->setUpdatesEnabled(false);
    for (const KVRResultData* pNode : qAsConst(m_listNodeData)) {
        KVRListItemOption option;
        option.strIconPath = KVRListIWidgetTool::GetItemIconPath(*pNode);
        option.nWidth = 108;
        option.nHeight = 80;
        auto* pItem = new KVRCloudListWidgetItem;
        // Filled in before it joins the list: an item outside a list sends no itemChanged, which
        // would run SlotCloseEdit.
        KVRListIWidgetTool::SetListItemInfo(pItem, option, *pNode);
        m_pListWidget->addItem(pItem);
    }
    m_pListWidget->setUpdatesEnabled(true);
}

// Replaces all held nodes with copies, so the caller's list may be temporary. SetNodeList, in
// contrast, takes over the pointers it is given.
void KVRCloudDataWidget::SetNodes(const QList<KVRResultData>& nodes)
{
    ClearNodeList();
    m_listNodeData.reserve(nodes.size());
    for (const KVRResultData& node : nodes)
        m_listNodeData.append(new KVRResultData(node));
    FillGrid();
}

// The state comes from the caller rather than from IsSearchPage, so each way into or out of a
// search has to call this itself.
void KVRCloudDataWidget::SetSearchPageButtons(bool bSearchPage)
{
    m_pNewFolderButton->setEnabled(!bSearchPage);
    m_pUploadButton->setEnabled(!bSearchPage);
}

void KVRCloudDataWidget::ShowNetworkError()
{
    KVRPrompt::Information(this, QStringLiteral("呃，有情况"), QStringLiteral("网络君好像挂了，等会再试试看！"));
}

} // namespace KVR
