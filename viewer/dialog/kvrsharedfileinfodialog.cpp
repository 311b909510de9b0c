/*
 * Shows a share code and its QR code in a small fixed-size dialog and copies the code to the
 * clipboard. The constructor builds the widgets with empty texts; SetShareInfo and SetQrCode fill
 * them later, independently of each other and as often as needed.
 */
#include "dialog/kvrsharedfileinfodialog.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace KVR {

KVRSharedFileInfoDialog::KVRSharedFileInfoDialog(QWidget* parent)
    : KVRTitleBandDialog(parent)
{
    auto* pLayout = new QVBoxLayout(this);
    // The title starts empty because its wording depends on the shared object, which only
    // SetShareInfo learns.
    pLayout->addLayout(MakeTitleRow(QString(), &m_pTitleLabel, &m_pCloseButton), 1);
    pLayout->addLayout(InitContentUI(), 15);
    pLayout->setContentsMargins(5, 5, 5, 5);
    setFixedSize(490, 313);
    setStyleSheet(BaseStyleSheet() + LineEditStyle() + ActionButtonStyle("CopyButton", 70) +
                  QStringLiteral("QLabel#BodyLabel{font-size:10px;}"
                                 "QCheckBox{background:transparent;margin-left:10px;color:#666666;}"
                                 "QCheckBox::indicator:checked{image:url(:/Images/kvr_icon/cloud/main/xuanzhong.png);}"
                                 "QCheckBox::indicator:unchecked{image:url(:/Images/kvr_icon/cloud/main/weixuanzhong.png);}"));
    // Has to come after InitContentUI, which creates the copy button.
    connect(m_pCopyButton, &QPushButton::clicked, this, &KVRSharedFileInfoDialog::SlotCopyToPasteBoard);
}

KVRSharedFileInfoDialog::~KVRSharedFileInfoDialog() = default;

QLayout* KVRSharedFileInfoDialog::InitContentUI()
{
    m_pShareCodeEdit = new QLineEdit(this);
    m_pCopyButton = new QPushButton(QStringLiteral("复制"), this);
    m_pCopyButton->setObjectName(QStringLiteral("CopyButton"));
    m_pCopyButton->setDefault(true);
    m_pQrCodeLabel = new QLabel(this);
    m_pQrCodeLabel->setFixedSize(82, 82);
    // Scales a picture of whatever size to the fixed 82 by 82 label.
    m_pQrCodeLabel->setScaledContents(true);
    m_pBodyLabel = new QLabel(this);
    m_pBodyLabel->setObjectName(QStringLiteral("BodyLabel"));

    auto* pQrColumn = new QVBoxLayout;
    pQrColumn->addWidget(m_pQrCodeLabel);
    pQrColumn->addWidget(m_pBodyLabel);
    pQrColumn->addStretch();

    auto* pGrid = new QGridLayout;
    pGrid->setSpacing(8);
    pGrid->setContentsMargins(30, 25, 30, 20);
    pGrid->addWidget(new QLabel(QStringLiteral("分享码："), this), 0, 0);
    pGrid->addWidget(m_pShareCodeEdit, 0, 1, 1, 3);
    pGrid->addWidget(m_pCopyButton, 0, 4);
    pGrid->addWidget(new QLabel(QStringLiteral("二维码："), this), 3, 0);
    pGrid->addLayout(pQrColumn, 3, 1, 2, 2);
    return pGrid;
}

// An object type other than "1" and "2" changes only the code: title and body text stay as they
// were, which is empty on first use.
void KVRSharedFileInfoDialog::SetShareInfo(const KVRShareInfo& shareInfo)
{
    m_stuShareInfo = shareInfo;
    m_pShareCodeEdit->setText(shareInfo.shareCode);
    if (shareInfo.shareObjectType == QLatin1String("1")) {
        m_pTitleLabel->setText(QStringLiteral("分享标绘"));
        m_pBodyLabel->setText(QStringLiteral("扫一扫，获取标绘"));
    } else if (shareInfo.shareObjectType == QLatin1String("2")) {
        m_pTitleLabel->setText(QStringLiteral("分享文件"));
        m_pBodyLabel->setText(QStringLiteral("扫一扫，获取文件"));
    }
}

// A null picture is ignored, so a QR code that is already showing stays.
void KVRSharedFileInfoDialog::SetQrCode(const QPixmap& pixmap)
{
    if (!pixmap.isNull())
        m_pQrCodeLabel->setPixmap(pixmap);
}

void KVRSharedFileInfoDialog::SlotCopyToPasteBoard()
{
    QClipboard* pClipboard = QApplication::clipboard();
    pClipboard->clear();
    // Takes the text the edit holds now, including what the user typed into it, rather than the
    // code kept in m_stuShareInfo.
    pClipboard->setText(m_pShareCodeEdit->text());
}

} // namespace KVR
