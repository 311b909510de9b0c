/*
 * Shows one page of the user's shares in a table and cancels them through the cloud service tool.
 * SetMySharing takes the first reply with the total; paging and cancelling then request pages
 * themselves and pass them to FillTable, which rebuilds the rows. Table row 0 serves as a header
 * with the select-all box, so the share at index i of m_listShares sits in row i + 1, with its
 * check item at index i of m_listCheckItems. The row buttons find their share by table row, so the
 * table and both lists have to change together.
 */
#include "widget/kvrmysharewidget.h"

#include "dialog/kvrsharedfileinfodialog.h"
#include "tool/kvrcloudservicetool.h"
#include "tool/kvrlistiwidgettool.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPair>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace KVR {

namespace {

// GetMySharing is given a page number but no page size, so this has to match the number of shares
// in a full reply.
const int kSharesPerPage = 9;

QTableWidgetItem* CentredItem(const QString& strText)
{
    auto* pItem = new QTableWidgetItem(strText);
    pItem->setTextAlignment(Qt::AlignCenter);
    return pItem;
}

// Names the share after its first node. With two or more nodes 等 follows, so a first name 路线
// becomes 路线等. The check for empty content also keeps first() from being called on an empty list.
QString ShareName(const KVRShareInfo& share)
{
    if (share.shareContent.isEmpty())
        return QStringLiteral("分享文件已失效");
    const KVRResultData& first = share.shareContent.first();
    QString strName = first.nodeName;
    if (first.nodeType == KVRCloudLayerFile || first.nodeType == KVRCloudPlot)
        strName = KVRListIWidgetTool::WithoutLastExtension(strName);
    if (share.shareContent.size() > 1)
        strName += QStringLiteral("等");
    return strName;
}

} // namespace

// InitUI comes first because the second connect needs the table it creates. Without the first
// connect, SlotIfSelectAll would not run and the cellChanged connection that SlotTableCellChanged
// drops would not come back.
KVRMyShareWidget::KVRMyShareWidget(QWidget* parent)
    : QWidget(parent)
{
    InitUI();
    connect(this, &KVRMyShareWidget::SignalIfSelectAll, this, &KVRMyShareWidget::SlotIfSelectAll);
    connect(m_pTableWidget, &QTableWidget::cellChanged, this, &KVRMyShareWidget::SlotTableCellChanged);
}

KVRMyShareWidget::~KVRMyShareWidget() = default;

void KVRMyShareWidget::InitUI()
{
    m_pPreviousButton = new QPushButton(QIcon(QStringLiteral(":/Images/kvr_icon/cloud/main/shangyiye.png")), QString(), this);
    m_pNextButton = new QPushButton(QIcon(QStringLiteral(":/Images/kvr_icon/cloud/main/xiayiye.png")), QString(), this);
    for (QPushButton* pButton : {m_pPreviousButton, m_pNextButton}) {
        pButton->setObjectName(QStringLiteral("blueButton"));
        pButton->setCursor(Qt::PointingHandCursor);
        connect(pButton, &QPushButton::clicked, this, &KVRMyShareWidget::SlotChangePage);
    }
    m_pPageLabel = new QLabel(this);
    m_pPageLayout = new QHBoxLayout;
    m_pPageLayout->addStretch();
    m_pPageLayout->addWidget(m_pPreviousButton, 0, Qt::AlignVCenter);
    m_pPageLayout->addWidget(m_pPageLabel);
    m_pPageLayout->addWidget(m_pNextButton, 0, Qt::AlignVCenter);
    m_pPageLayout->addStretch();
    m_pPageLayout->setSpacing(2);
    m_pPageLayout->setContentsMargins(0, 10, 0, 0);

    m_pTableWidget = new QTableWidget(10, 5, this);
    // Ten rows are the header row and nine shares. At 38 pixels a row they take 380, and the
    // 1-pixel border at top and bottom makes the fixed height 382.
    m_pTableWidget->setFixedHeight(382);
    m_pTableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The built-in headers are hidden because FillTable puts its own into row 0, where it can hold
    // a check box and a button.
    m_pTableWidget->horizontalHeader()->setVisible(false);
    m_pTableWidget->verticalHeader()->setVisible(false);
    m_pTableWidget->setShowGrid(false);
    const int widths[] = {220, 150, 150, 150, 105};
    for (int i = 0; i < 5; ++i)
        m_pTableWidget->setColumnWidth(i, widths[i]);
    m_pTableWidget->verticalHeader()->setDefaultSectionSize(38);

    m_pMainLayout = new QVBoxLayout(this);
    m_pMainLayout->addWidget(m_pTableWidget);
    m_pMainLayout->addLayout(m_pPageLayout);
    setObjectName(QStringLiteral("MySharingWidget"));
    setStyleSheet(QStringLiteral(
        "QWidget#MySharingWidget{background-color:#ffffff;font-size:12px;font-family:'Microsoft YaHei';}"
        "QLabel{color:#666666;font-size:12px;font-family:'Microsoft YaHei';}"
        "QPushButton{background-color:transparent;font-size:12px;font-family:'Microsoft YaHei';}"
        "QPushButton#ShareCodeButton{color:#2399fe;}QPushButton#TableCancelButton{color:#2399fe;}"
        "QPushButton#TableCancelButton::hover,selected{background:#219afd;color:#ffffff;border: 0px;}"
        "QTableWidget{border: 1px solid #f0f0f0;background: #ffffff;outline:0px;color:#666666;}"
        "QTableWidget::item {border: none;background: #ffffff; border-bottom: 1px solid #f0f0f0;color:#666666;}"
        "QTableWidget::item:selected {background: #ecf6fe;color:#666666;}"
        "QTableWidget::indicator:checked {image: url(:/Images/kvr_icon/cloud/main/xuanzhong.png);}"
        "QTableWidget::indicator:unchecked {image: url(:/Images/kvr_icon/cloud/main/weixuanzhong.png);}"));
}

// Until a tool is set, paging counts as a failed request, the cancel buttons do nothing and the
// share dialog gets an empty QR pixmap.
void KVRMyShareWidget::SetCloudServiceTool(KVRCloudServiceTool* pCloudServiceTool)
{
    m_pCloudServiceTool = pCloudServiceTool;
}

// Pages are rounded up: 19 shares give (19 + 8) / 9 = 3 pages, 18 give 26 / 9 = 2. With no shares,
// or a count that is not a number, the label reads 0/0. Later replies supply shares but not the
// total, which the cancel slots count down themselves.
void KVRMyShareWidget::SetMySharing(const KVRServicesReturnedData& reply)
{
    m_nTotalCount = reply.count.toInt();
    m_nPageCount = (m_nTotalCount + kSharesPerPage - 1) / kSharesPerPage;
    m_nCurrentPage = m_nPageCount > 0 ? 1 : 0;
    FillTable(reply.shares);
    qDebug().noquote() << QStringLiteral("初始化我的分享结束");
}

// A cell widget is a child of the table's viewport, so its corner is already in the coordinates
// indexAt expects. Looking the row up at the click keeps it right after rows above were removed.
int KVRMyShareWidget::GetButtonRow(QWidget* pWidget) const
{
    if (!pWidget)
        return -1;
    return m_pTableWidget->indexAt(pWidget->frameGeometry().topLeft()).row();
}

QPushButton* KVRMyShareWidget::MakeCellButton(const QString& strText, const char* szObjectName)
{
    auto* pButton = new QPushButton(strText);
    pButton->setObjectName(QLatin1String(szObjectName));
    pButton->setCursor(Qt::PointingHandCursor);
    return pButton;
}

void KVRMyShareWidget::FillTable(const QList<KVRShareInfo>& listShares)
{
    m_listShares = listShares;
    // These pointers refer to items that clearContents deletes, so they are dropped first. The
    // null header item also makes SlotTableCellChanged ignore changes until the new one is set.
    m_listCheckItems.clear();
    m_pHeaderNameItem = nullptr;
    m_pTableWidget->clearContents();
    m_pTableWidget->setRowCount(listShares.size() + 1);

    m_pHeaderNameItem = new QTableWidgetItem(QStringLiteral("名称"));
    m_pHeaderNameItem->setCheckState(Qt::Unchecked);
    // setItem raises cellChanged for cell 0,0 and so runs the select-all path; m_listCheckItems is
    // still empty then, so no row is touched.
    m_pTableWidget->setItem(0, 0, m_pHeaderNameItem);
    m_pTableWidget->setItem(0, 1, CentredItem(QStringLiteral("类型")));
    m_pTableWidget->setItem(0, 2, CentredItem(QStringLiteral("状态")));
    m_pTableWidget->setItem(0, 3, CentredItem(QStringLiteral("分享码")));
    m_pHeaderCancelButton = MakeCellButton(QStringLiteral("取消"), "TableCancelButton");
    connect(m_pHeaderCancelButton, &QPushButton::clicked, this, &KVRMyShareWidget::SlotDeleteMultiRow);
    m_pTableWidget->setCellWidget(0, 4, m_pHeaderCancelButton);

    for (int i = 0; i < listShares.size(); ++i) {
        const KVRShareInfo& share = listShares[i];
        const int nRow = i + 1;
        m_pTableWidget->setRowHeight(nRow, 38);
        auto* pNameItem = new QTableWidgetItem(ShareName(share));
        pNameItem->setCheckState(Qt::Unchecked);
        m_pTableWidget->setItem(nRow, 0, pNameItem);
        const QString strKind = share.shareObjectType == QLatin1String("2")   ? QStringLiteral("文件")
                                : share.shareObjectType == QLatin1String("1") ? QStringLiteral("标绘")
                                                                              : QString();
        m_pTableWidget->setItem(nRow, 1, CentredItem(strKind));
        QTableWidgetItem* pStateItem =
            CentredItem(share.shareContent.isEmpty() ? QStringLiteral("已失效") : QStringLiteral("分享中"));
        if (share.shareContent.isEmpty())
            pStateItem->setForeground(QBrush(Qt::red, Qt::SolidPattern));
        m_pTableWidget->setItem(nRow, 2, pStateItem);
        QPushButton* pCodeButton = MakeCellButton(share.shareCode, "ShareCodeButton");
        connect(pCodeButton, &QPushButton::clicked, this, &KVRMyShareWidget::SlotShowShareInfoDialog);
        m_pTableWidget->setCellWidget(nRow, 3, pCodeButton);
        QPushButton* pCancelButton = MakeCellButton(QStringLiteral("取消"), "TableCancelButton");
        connect(pCancelButton, &QPushButton::clicked, this, &KVRMyShareWidget::SlotDeleteRow);
        m_pTableWidget->setCellWidget(nRow, 4, pCancelButton);
        m_listCheckItems.append(pNameItem);
    }
    UpdatePageBar();
}

// On page 2 of 3 both buttons are enabled, on 3 of 3 just the previous one. This keeps
// SlotChangePage within range, as it does not check the number itself.
void KVRMyShareWidget::UpdatePageBar()
{
    m_pPageLabel->setText(QStringLiteral("%1/%2").arg(m_nCurrentPage).arg(m_nPageCount));
    if (m_nPageCount < 2) {
        m_pPreviousButton->setEnabled(false);
        m_pNextButton->setEnabled(false);
        return;
    }
    m_pPreviousButton->setEnabled(m_nCurrentPage > 1);
    m_pNextButton->setEnabled(m_nCurrentPage < m_nPageCount);
}

// With 19 shares and page 3 showing, one cancel leaves 18 shares on two pages, and the current
// page becomes 2. With no shares left it becomes 0.
void KVRMyShareWidget::RecountPages()
{
    m_nPageCount = (m_nTotalCount + kSharesPerPage - 1) / kSharesPerPage;
    if (m_nCurrentPage > m_nPageCount)
        m_nCurrentPage = m_nPageCount;
}

bool KVRMyShareWidget::ReloadPage()
{
    KVRServicesReturnedData reply;
    // The current page is 0 once the last share is gone, so qMax asks for page 1 instead. The page
    // bar is refreshed on failure too, because RecountPages may have changed its numbers.
    if (!m_pCloudServiceTool || !m_pCloudServiceTool->GetMySharing(qMax(1, m_nCurrentPage), reply)) {
        UpdatePageBar();
        return false;
    }
    FillTable(reply.shares);
    return true;
}

// The page number moves before the request and moves back if it fails, so it keeps matching the
// rows on screen: Next on page 2 asks for page 3 and returns to 2 on failure.
void KVRMyShareWidget::SlotChangePage()
{
    const bool bNext = sender() == m_pNextButton;
    m_nCurrentPage += bNext ? 1 : -1;
    KVRServicesReturnedData reply;
    if (!m_pCloudServiceTool || !m_pCloudServiceTool->GetMySharing(m_nCurrentPage, reply)) {
        m_nCurrentPage -= bNext ? 1 : -1;
        qDebug().noquote() << (bNext ? QStringLiteral("下一页请求失败") : QStringLiteral("上一页请求失败"));
        return;
    }
    FillTable(reply.shares);
}

// A cancel that the service refuses leaves the table and the total untouched. After a success the
// row goes locally before the reload, so the table, both lists and the total still agree if the
// reload fails.
void KVRMyShareWidget::SlotDeleteRow()
{
    const int nRow = GetButtonRow(qobject_cast<QWidget*>(sender()));
    if (nRow < 1 || nRow > m_listShares.size() || !m_pCloudServiceTool)
        return;
    const QString strCode = m_listShares[nRow - 1].shareCode;
    if (!m_pCloudServiceTool->CancelShare(strCode)) {
        qDebug().noquote() << QStringLiteral("取消分享失败:%1").arg(strCode);
        return;
    }
    --m_nTotalCount;
    m_listShares.removeAt(nRow - 1);
    m_listCheckItems.removeAt(nRow - 1);
    m_pTableWidget->removeRow(nRow);
    RecountPages();
    if (!ReloadPage())
        qDebug().noquote() << QStringLiteral("取消单条分享--获取我的分享失败");
}

void KVRMyShareWidget::SlotDeleteMultiRow()
{
    if (!m_pCloudServiceTool)
        return;
    // Blocks clicks on the page for the whole batch; the last line enables it again, so a return
    // in between would leave it disabled.
    setEnabled(false);
    // Items and codes are collected before the first cancel, since the loop below removes entries
    // from both lists.
    QList<QPair<QTableWidgetItem*, QString>> listMarked;
    for (QTableWidgetItem* pItem : qAsConst(m_listCheckItems))
        if (pItem->checkState() == Qt::Checked)
            listMarked.append({pItem, m_listShares[m_pTableWidget->row(pItem) - 1].shareCode});
    for (const auto& marked : qAsConst(listMarked)) {
        if (!m_pCloudServiceTool->CancelShare(marked.second)) {
            qDebug().noquote() << QStringLiteral("取消分享失败:%1").arg(marked.second);
            continue;
        }
        --m_nTotalCount;
        // Earlier removals moved the rows: look the row up again.
        const int nRow = m_pTableWidget->row(marked.first);
        // With rows 2 and 4 marked, the second has moved to row 3 by its turn, which is index 2
        // here. The row is read before removeRow, which deletes the item.
        m_listShares.removeAt(nRow - 1);
        m_listCheckItems.removeOne(marked.first);
        m_pTableWidget->removeRow(nRow);
    }
    RecountPages();
    if (!ReloadPage())
        qDebug().noquote() << QStringLiteral("取消多条分享--获取我的分享失败");
    setEnabled(true);
}

// Reacts to the header check box alone. The connection is cut before the rows change, so the
// cellChanged signals that SlotIfSelectAll causes do not come back here; that slot restores it.
void KVRMyShareWidget::SlotTableCellChanged(int nRow, int nColumn)
{
    if (nRow != 0 || nColumn != 0 || !m_pHeaderNameItem)
        return;
    const Qt::CheckState state = m_pHeaderNameItem->checkState();
    disconnect(m_pTableWidget, &QTableWidget::cellChanged, this, &KVRMyShareWidget::SlotTableCellChanged);
    emit SignalIfSelectAll(state);
}

void KVRMyShareWidget::SlotIfSelectAll(Qt::CheckState state)
{
    for (QTableWidgetItem* pItem : qAsConst(m_listCheckItems))
        pItem->setCheckState(state);
    // UniqueConnection avoids a double connection when the signal is emitted while the first one
    // is still in place.
    connect(m_pTableWidget, &QTableWidget::cellChanged, this, &KVRMyShareWidget::SlotTableCellChanged,
            Qt::UniqueConnection);
}

// A failed QR code is logged and the dialog opens all the same. The share is copied because exec()
// runs an event loop during which m_listShares can be replaced.
void KVRMyShareWidget::SlotShowShareInfoDialog()
{
    const int nRow = GetButtonRow(qobject_cast<QWidget*>(sender()));
    if (nRow < 1 || nRow > m_listShares.size())
        return;
    const KVRShareInfo share = m_listShares[nRow - 1];
    QPixmap qrCode;
    if (!m_pCloudServiceTool || !m_pCloudServiceTool->CreateQrCode(share.shareCode, qrCode))
        qDebug().noquote() << QStringLiteral("获取二维码图片失败");
    // Deleted here after its run, unless the page went meanwhile.
    QPointer<KVRSharedFileInfoDialog> pDialog = new KVRSharedFileInfoDialog(this);
    pDialog->SetShareInfo(share);
    pDialog->SetQrCode(qrCode);
    pDialog->exec();
    delete pDialog.data();
}

} // namespace KVR
