/*
 * Builds the band and keeps its page buttons and storage display up to date. A click on a page
 * button runs SlotTurnPage(), which marks the button and then tells the window; the
 * finished-transfers button goes the same way but leaves the four unmarked. SetUserInfo() stores
 * the user and fixes the range of the storage bar. SlotRefresCloudStorage() later changes the
 * bar's value and the text only, so it relies on SetUserInfo() and SetCloudServiceTool() having
 * been called.
 */
#include "widget/kvrcloudtitlewidget.h"

#include "dialog/kvruserheadlabel.h"
#include "tool/kvrcloudservicetool.h"
#include "tool/kvronlinesettings.h"
#include "tool/kvrtreewidgettool.h"
#include "widget/kvrclickedlabel.h"
#include "widget/kvrtoolbutton.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace KVR {

namespace {

// Set on the button itself, these sheets take precedence over the band's own QToolButton rules;
// MarkPage() swaps them to move the highlight.
const char* const kSelectedStyle = "QToolButton{background-color:rgba(255, 255, 255, 100);}";
const char* const kNormalStyle = "QToolButton{border:0px;padding-top: 10px;}";

} // namespace

KVRCloudTitleWidget::KVRCloudTitleWidget(QWidget* parent)
    : QWidget(parent)
    , m_pAvatar(new KVRUserHeadLabel(this))
    , m_pStorageBar(new QProgressBar(this))
    , m_pStorageLabel(new QLabel(this))
    , m_pCloseButton(new QPushButton(this))
    , m_pDoneButton(new QPushButton(QStringLiteral("已完成"), this))
    , m_pUserName(new KVRClickedLabel(this))
{
    m_pAvatar->setFixedSize(60, 60);
    m_pAvatar->setPixmap(QPixmap(KVRUserHeadLabel::DefaultPicture()));
    m_pStorageBar->setTextVisible(false);
    m_pStorageBar->setFixedSize(100, 8);
    m_pStorageLabel->setObjectName(QStringLiteral("AvatarLabel"));
    m_pStorageLabel->setFixedWidth(140);

    auto* pUserLayout = new QVBoxLayout;
    pUserLayout->setSpacing(4);
    pUserLayout->addStretch();
    pUserLayout->addWidget(m_pUserName);
    pUserLayout->addWidget(m_pStorageBar);
    pUserLayout->addWidget(m_pStorageLabel);
    pUserLayout->addStretch();
    auto* pLeftLayout = new QHBoxLayout;
    pLeftLayout->setContentsMargins(20, 10, 0, 10);
    pLeftLayout->addWidget(m_pAvatar);
    pLeftLayout->addLayout(pUserLayout);

    auto* pLayout = new QHBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addLayout(pLeftLayout);

    // The order is part of the contract: a row's index becomes the page number sent by
    // SignalTurnPage, from 0 for 云端标绘 to 3 for 我的分享. Reordering the rows would open the wrong
    // pages.
    const struct
    {
        const char* icon;
        const char* text;
    } pages[] = {{":/Images/kvr_icon/cloud/main/yunduanbiaohui.png", "云端标绘"},
                 {":/Images/kvr_icon/cloud/main/yunduantuceng.png", "云端图层"},
                 {":/Images/kvr_icon/cloud/main/chuanshuliebiao.png", "传输列表"},
                 {":/Images/kvr_icon/cloud/main/wodefenxiang.png", "我的分享"}};
    for (const auto& page : pages) {
        auto* pButton = new KVRToolButton(QString::fromUtf8(page.icon), this);
        pButton->setText(QString::fromUtf8(page.text));
        // Read before the button is appended, so the first one gets "0". The lambda captures the
        // text by value because this local is gone when the click arrives.
        const QString strPage = QString::number(m_listPageButtons.size());
        connect(pButton, &QToolButton::clicked, this, [this, strPage]() { SlotTurnPage(strPage); });
        auto* pButtonLayout = new QHBoxLayout;
        pButtonLayout->setAlignment(Qt::AlignBottom);
        pButtonLayout->addWidget(pButton);
        pLayout->addLayout(pButtonLayout);
        m_listPageButtons.append(pButton);
    }
    pLayout->addStretch(1);

    m_pCloseButton->setObjectName(QStringLiteral("CloseButton"));
    m_pCloseButton->setIcon(QIcon(QStringLiteral(":/Images/kvr_icon/cloud/main/guanbi.png")));
    m_pCloseButton->setFixedSize(12, 12);
    m_pDoneButton->setObjectName(QStringLiteral("DoneButton"));
    m_pDoneButton->setFixedWidth(50);
    for (QPushButton* pButton : {m_pCloseButton, m_pDoneButton}) {
        pButton->setCursor(Qt::PointingHandCursor);
        // Push buttons inside a dialog are auto-default, and Return in the window could then
        // trigger one of these two.
        pButton->setAutoDefault(false);
    }
    auto* pCloseRow = new QHBoxLayout;
    pCloseRow->addStretch();
    pCloseRow->addWidget(m_pCloseButton);
    auto* pRightLayout = new QVBoxLayout;
    pRightLayout->setContentsMargins(0, 10, 10, 0);
    pRightLayout->addLayout(pCloseRow);
    pRightLayout->addStretch();
    pRightLayout->addWidget(m_pDoneButton);
    pLayout->addLayout(pRightLayout);

    // A plain QWidget paints no style sheet background of its own without this.
    setAttribute(Qt::WA_StyledBackground, true);
    setContentsMargins(0, 0, 0, 0);
    setFixedHeight(88);
    setStyleSheet(QStringLiteral(
        "QWidget{background-color:#219afd;font-size:12px; font-weight:bold; font-family:'Microsoft YaHei';"
        "color:#ffffff;}QPushButton{background:transparent;}QPushButton#DoneButton{border: 0px solid #dddddd;"
        "color:#ffffff;width:100px;height:30px;}QProgressBar{border: 0px solid grey;background-color:#ffffff;}"
        "QProgressBar::chunk{background-color: #a5e000;}QToolButton{border:0px;padding-top: 10px;}"
        "QToolButton:hover,select{background-color:rgba(255, 255, 255, 100);}"));

    connect(m_pCloseButton, &QPushButton::clicked, this, &KVRCloudTitleWidget::SignalCloseDialog);
    connect(m_pDoneButton, &QPushButton::clicked, this, &KVRCloudTitleWidget::SlotTurnToTransferCompletePage);
}

KVRCloudTitleWidget::~KVRCloudTitleWidget() = default;

void KVRCloudTitleWidget::SetCloudServiceTool(KVRCloudServiceTool* pCloudServiceTool)
{
    m_pCloudServiceTool = pCloudServiceTool;
}

void KVRCloudTitleWidget::SetUserInfo(const KVRCloudUserInfo& userInfo)
{
    // Stored first because StorageShift() reads the total from m_userInfo; with the old user's
    // total, range and value would be scaled wrongly.
    m_userInfo = userInfo;
    m_pUserName->setText(m_userInfo.userName);
    // Empty or non-numeric text converts to 0, which the range below allows for.
    const qint64 nTotal = m_userInfo.totalSpace.toLongLong();
    const qint64 nUsed = m_userInfo.usedSpace.toLongLong();
    // For 5 GiB (5368709120 bytes) the shift is 10 and the maximum 5242880; 1 GiB used then gives
    // 1048576, a fifth of the bar. An unknown total uses 1, as a range of 0 to 0 would turn the
    // bar into a busy indicator.
    m_pStorageBar->setRange(0, nTotal > 0 ? int(nTotal >> StorageShift()) : 1);
    ShowStorageBar(nUsed);
    ShowStorageText(nUsed, nTotal);

    const QString& strHead = m_userInfo.headImage;
    if (strHead.isEmpty())
        return;
    // The query is cut off just for the extension test: "/head/u.jpg?v=2" is tested as
    // "/head/u.jpg".
    const int nQuery = strHead.lastIndexOf(QLatin1Char('?'));
    const QString strPicture = nQuery < 0 ? strHead : strHead.left(nQuery);
    const int nDot = strPicture.lastIndexOf(QLatin1Char('.'));
    // The picture is requested with its query intact. Another extension, or none, leaves the
    // avatar as it is.
    if (nDot >= 0 && strPicture.mid(nDot).compare(QLatin1String(".jpg"), Qt::CaseInsensitive) == 0)
        m_pAvatar->LoadHeadImage(KVROnlineSettings::WebServerBaseUrl() + strHead);
}

void KVRCloudTitleWidget::SlotTurnPage(QString current_page)
{
    // Text that is no number converts to 0 and so opens the plots page.
    const int nPage = current_page.toInt();
    MarkPage(nPage);
    emit SignalTurnPage(nPage);
}

void KVRCloudTitleWidget::SlotRefresCloudStorage()
{
    KVRServicesReturnedData record;
    // A missing tool is treated like a failed request: log and keep the old figures.
    if (!m_pCloudServiceTool || !m_pCloudServiceTool->GetStorageInfo(record)) {
        qDebug().noquote() << QStringLiteral("获取容量失败");
        return;
    }
    const qint64 nTotal = record.storage.totalSpace.toLongLong();
    const qint64 nUsed = record.storage.usedSpace.toLongLong();
    ShowStorageBar(nUsed);
    ShowStorageText(nUsed, nTotal);
}

void KVRCloudTitleWidget::SlotTurnToTransferCompletePage()
{
    // -1 matches no index, so all four buttons lose their mark; page 4 has no button among them.
    MarkPage(-1);
    emit SignalTurnPage(4);
}

void KVRCloudTitleWidget::MarkPage(int nPage)
{
    for (int i = 0; i < m_listPageButtons.size(); ++i) {
        // The cast holds because the constructor fills the list with KVRToolButton objects only.
        auto* pButton = static_cast<KVRToolButton*>(m_listPageButtons[i]);
        pButton->SetSelectedState(i == nPage);
        pButton->setStyleSheet(QString::fromLatin1(i == nPage ? kSelectedStyle : kNormalStyle));
    }
}

int KVRCloudTitleWidget::StorageShift() const
{
    // The bar counts in int: beyond 2 GiB it counts KiB, the same share of the bar.
    return m_userInfo.totalSpace.toLongLong() > INT_MAX ? 10 : 0;
}

void KVRCloudTitleWidget::ShowStorageBar(qint64 nUsed)
{
    // The value needs the same shift as the range. Clamping keeps the bar full when more is used
    // than the total allows; QProgressBar ignores values outside its range.
    m_pStorageBar->setValue(int(qBound<qint64>(0, nUsed >> StorageShift(), m_pStorageBar->maximum())));
}

void KVRCloudTitleWidget::ShowStorageText(qint64 nUsed, qint64 nTotal)
{
    m_pStorageLabel->setText(KVRTreeWidgetTool::SizeToText(nUsed, false) + QLatin1Char('/') +
                             KVRTreeWidgetTool::SizeToText(nTotal, false));
}

} // namespace KVR
