/*
 * Shows the logged-in user's details on a fixed-size card and offers the profile page and the
 * logout. The constructor creates the two layouts, lets BuildHeader and BuildBody fill them from
 * the copied user record, and then connects the buttons that BuildHeader made. The background is
 * painted by hand in paintEvent, so its coordinates belong to the fixed size and the layout
 * margins. Both button slots wait in a nested event loop and report what the user did through
 * signals; logging out itself is left to whoever receives SignalChangeLogInState.
 */
#include "dialog/kvruserattributedialog.h"

#include "dialog/kvrprompt.h"
#include "dialog/kvruserheadlabel.h"
#include "tool/kvrdeferredcloseguard.h"
#include "tool/kvronlinesettings.h"
#include "tool/kvroptionsconfigtool.h"
#include "tool/kvrweblink.h"
#include "window/kvrglobals.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace KVR {

namespace {

// The # selectors match object names set in BuildHeader; a renamed widget silently loses its look.
// The edit and logout buttons share the name EditButton to share one style. The first rule sets
// grey text for every widget, and the more specific NameLabel and EditButton rules override it.
const char* const kStyleSheet =
    "QWidget{font-size:14px;font-family:'Microsoft YaHei';color:#999999;}"
    "QPushButton#CloseButton{background:transparent;border:none;}"
    "QPushButton#EditButton{background:white;min-width:100px;max-width:100px;min-height:30px;max-height:30px;"
    "color:#666666;border:1px solid #199beb;border-radius:2px;}"
    "QPushButton#EditButton:hover,QPushButton#EditButton:checked{background:transparent;color:white;"
    "border:1px solid white;}"
    "QLabel#NameLabel{font-size:33px;color:white;}";

// The label starts without a parent; it gets one when the layout holding it is attached to the
// card.
QLabel* ValueLabel(const QString& text)
{
    auto* pLabel = new QLabel(text);
    pLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return pLabel;
}

// A value followed by a stretch, so the text keeps to the left of its cell.
QHBoxLayout* StretchedValue(const QString& text)
{
    auto* pLayout = new QHBoxLayout;
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(ValueLabel(text));
    pLayout->addStretch();
    return pLayout;
}

} // namespace

KVRUserAttributeDialog::KVRUserAttributeDialog(const KVRCloudUserInfo& userInfo, QWidget* parent)
    : DropShadowWidget(parent)
    , m_userInfo(userInfo)
    , m_pOpener(parent)
{
    setObjectName(QStringLiteral("UserAttributeWidget"));
    setFixedSize(600, 350);
    // close() schedules the card's deletion, so it has to live on the heap and the opener must not
    // use its pointer after a close.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* pMainLayout = new QVBoxLayout(this);
    pMainLayout->setContentsMargins(0, 0, 0, 0);
    pMainLayout->setSpacing(0);
    m_pHeaderLayout = new QHBoxLayout;
    m_pBodyLayout = new QVBoxLayout;
    // Both layouts join the main layout before they are filled, so widgets added to them become
    // children of the card at once.
    pMainLayout->addLayout(m_pHeaderLayout);
    pMainLayout->addLayout(m_pBodyLayout);
    BuildHeader();
    BuildBody();

    setStyleSheet(QString::fromUtf8(kStyleSheet));
    // These connections have to follow BuildHeader, which creates both buttons.
    connect(m_pEditButton, &QPushButton::clicked, this, &KVRUserAttributeDialog::SlotOpenUrl);
    connect(m_pLogoutButton, &QPushButton::clicked, this, &KVRUserAttributeDialog::SlotLogout);
}

void KVRUserAttributeDialog::BuildHeader()
{
    m_pHeaderLayout->setContentsMargins(20, 5, 5, 25);

    auto* pHeadLabel = new KVRUserHeadLabel(this);
    pHeadLabel->setFixedSize(60, 60);
    // The built-in picture is set first, so something is visible while the avatar loads and also
    // when the user has none, in which case no request is sent.
    pHeadLabel->setPixmap(QPixmap(KVRUserHeadLabel::DefaultPicture()));
    if (!m_userInfo.headImage.isEmpty())
        pHeadLabel->LoadHeadImage(QString("%1usercenter/%2").arg(KVROnlineSettings::ServiceApiBaseUrl(), m_userInfo.headImage));
    m_pHeaderLayout->addWidget(pHeadLabel);

    auto* pNameLabel = new QLabel(m_userInfo.userName, this);
    pNameLabel->setObjectName(QStringLiteral("NameLabel"));
    auto* pNameLayout = new QVBoxLayout;
    pNameLayout->setSpacing(4);
    // The stretches above and below keep the name vertically centred beside the 60-pixel avatar.
    pNameLayout->addStretch();
    pNameLayout->addWidget(pNameLabel);
    pNameLayout->addStretch();
    m_pHeaderLayout->addLayout(pNameLayout);
    m_pHeaderLayout->addStretch();

    m_pEditButton = new QPushButton(QStringLiteral("编辑个人信息"), this);
    m_pEditButton->setObjectName(QStringLiteral("EditButton"));
    m_pLogoutButton = new QPushButton(QStringLiteral("注销登录"), this);
    m_pLogoutButton->setObjectName(QStringLiteral("EditButton"));
    auto* pButtonLayout = new QHBoxLayout;
    pButtonLayout->setSpacing(16);
    pButtonLayout->setContentsMargins(0, 0, 16, 0);
    pButtonLayout->addWidget(m_pEditButton);
    pButtonLayout->addWidget(m_pLogoutButton);
    m_pHeaderLayout->addLayout(pButtonLayout);

    auto* pCloseButton = new QPushButton(this);
    pCloseButton->setObjectName(QStringLiteral("CloseButton"));
    pCloseButton->setIcon(QIcon(QStringLiteral(":/Images/kvr_icon/cloud/main/guanbi.png")));
    pCloseButton->setFixedSize(12, 12);
    pCloseButton->setCursor(Qt::PointingHandCursor);
    // Inside a QDialog an auto-default push button can become the one that Enter presses; this
    // keeps the close button out of that.
    pCloseButton->setAutoDefault(false);
    auto* pCloseLayout = new QVBoxLayout;
    pCloseLayout->addWidget(pCloseButton);
    pCloseLayout->addStretch();
    m_pHeaderLayout->addLayout(pCloseLayout);
    connect(pCloseButton, &QPushButton::clicked, this, &QWidget::close);
}

void KVRUserAttributeDialog::BuildBody()
{
    m_pBodyLayout->setContentsMargins(35, 45, 35, 55);

    auto* pGrid = new QGridLayout;
    pGrid->setVerticalSpacing(16);
    pGrid->setHorizontalSpacing(40);
    pGrid->setContentsMargins(0, 0, 0, 50);
    // Gives the name, email and address column at least 280 pixels. Values in column 3 span two
    // columns, so they can run on to the right edge.
    pGrid->setColumnMinimumWidth(1, 280);
    pGrid->addWidget(new QLabel(QStringLiteral("姓名")), 0, 0);
    pGrid->addLayout(StretchedValue(m_userInfo.userName), 0, 1);
    pGrid->addWidget(new QLabel(QStringLiteral("电话")), 0, 2);
    pGrid->addLayout(StretchedValue(m_userInfo.phone), 0, 3, 1, 2);
    pGrid->addWidget(new QLabel(QStringLiteral("邮箱")), 1, 0);
    pGrid->addWidget(ValueLabel(m_userInfo.email), 1, 1);
    pGrid->addWidget(new QLabel(QStringLiteral("公司")), 1, 2);
    pGrid->addWidget(ValueLabel(m_userInfo.company), 1, 3, 1, 2);
    pGrid->addWidget(new QLabel(QStringLiteral("地址")), 2, 0);
    pGrid->addWidget(ValueLabel(m_userInfo.address), 2, 1);
    // Attaching the filled grid makes its parentless labels children of the card, which then owns
    // them.
    m_pBodyLayout->addLayout(pGrid);

    auto* pLine = new QFrame(this);
    pLine->setFrameShape(QFrame::HLine);
    pLine->setFrameShadow(QFrame::Plain);
    m_pBodyLayout->addWidget(pLine);
    m_pBodyLayout->addStretch();
}

void KVRUserAttributeDialog::paintEvent(QPaintEvent* event)
{
    // The base class paints first and the two rectangles cover all but a 5-pixel rim, so its
    // drawing stays visible only there.
    DropShadowWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(33, 154, 253, 253));
    // Without a pen drawRect fills exactly the given size. At 600 x 350 the blue band is 590 wide
    // and runs from y 5 to 100; the white body runs from 95 to 345 and covers the last 5 rows of
    // the band, leaving blue down to 95.
    painter.drawRect(5, 5, width() - 10, 95);
    painter.setBrush(Qt::white);
    painter.drawRect(5, 95, width() - 10, height() - 100);
}

void KVRUserAttributeDialog::SlotOpenUrl()
{
    // The list fetch waits in a nested loop; a close meanwhile must not delete the card under us.
    KVRDeferredCloseGuard guard(this);
    QList<KVRWebUrlItem> urls;
    KVROptionsConfigTool().GetWebUrlConfig(urls);
    // The first entry named "userinfo" wins; without one the address stays empty.
    QString strAddress;
    for (const KVRWebUrlItem& item : urls) {
        if (item.Name == QLatin1String("userinfo")) {
            strAddress = item.URL;
            break;
        }
    }
    KVRWebLink::OpenWithLoginToken(strAddress, g_strUserToken);
    emit SignalRecordUserOperation(QStringLiteral("0012"), QString(), QString());
}

void KVRUserAttributeDialog::SlotLogout()
{
    // The question belongs to the opener rather than to this card, so the card's style sheet does
    // not reach it.
    QMessageBox box(QMessageBox::Question, QStringLiteral("提示"), QStringLiteral("当前处于在线状态，确定退出？"),
                    QMessageBox::NoButton, m_pOpener);
    QPushButton* pExit = box.addButton(QStringLiteral("退出"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("取消"), QMessageBox::NoRole);
    box.setDefaultButton(static_cast<QPushButton*>(nullptr));
    // Only the exit button counts as consent; any other result falls through to the "03" record
    // below.
    if (KVRPrompt::Exec(box) == pExit) {
        // Both signals go out before close(), while the card is certainly still alive, and the
        // return keeps a confirmed logout from also being recorded as "03".
        emit SignalChangeLogInState(false);
        emit SignalRecordUserOperation(QStringLiteral("0013"), QStringLiteral("01"), QString());
        close();
        return;
    }
    emit SignalRecordUserOperation(QStringLiteral("0013"), QStringLiteral("03"), QString());
}

} // namespace KVR
