/*
 * Gives dialogs a common frame: a blue band and a white body painted inside the drop shadow's
 * border, plus builders for rows and style sheets. A subclass makes its title row first and can
 * hand it to LayOutFolderChoice, which lays out the whole dialog and joins the style pieces into
 * one sheet. The 5 pixel layout margins there match the painted rectangles.
 */
#include "widget/kvrtitlebanddialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace KVR {

KVRTitleBandDialog::KVRTitleBandDialog(QWidget* parent)
    : DropShadowWidget(parent)
{
}

void KVRTitleBandDialog::paintEvent(QPaintEvent* event)
{
    // The base paints first, and the two fills then cover all but a 5 pixel border. The white body
    // starts at y 35, over the last 5 pixels of the 35 pixel band, so it has to come second; the
    // band left visible is 30 pixels high, as tall as the title label.
    DropShadowWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.fillRect(QRect(5, 5, width() - 10, 35), QColor(33, 154, 253, 253));
    painter.fillRect(QRect(5, 35, width() - 10, height() - 40), Qt::white);
}

QHBoxLayout* KVRTitleBandDialog::MakeTitleRow(const QString& strTitle, QLabel** ppTitleLabel,
                                              QPushButton** ppCloseButton)
{
    auto* pTitleLabel = new QLabel(strTitle, this);
    pTitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    pTitleLabel->setFixedHeight(30);
    auto* pCloseButton = new QPushButton(this);
    pCloseButton->setObjectName(QStringLiteral("CloseButton"));
    pCloseButton->setFixedSize(12, 12);
    pCloseButton->setIcon(QIcon(QStringLiteral(":/Images/kvr_icon/cloud/main/guanbi.png")));
    pCloseButton->setCursor(Qt::PointingHandCursor);
    // An auto-default button can be the one that Enter presses in a dialog; turning that off keeps
    // Enter from closing it.
    pCloseButton->setAutoDefault(false);
    connect(pCloseButton, &QPushButton::clicked, this, &QWidget::close);
    auto* pRow = new QHBoxLayout;
    pRow->addWidget(pTitleLabel);
    pRow->addStretch();
    pRow->addWidget(pCloseButton, 0, Qt::AlignVCenter);
    pRow->setContentsMargins(20, 0, 10, 0);
    if (ppTitleLabel)
        *ppTitleLabel = pTitleLabel;
    if (ppCloseButton)
        *ppCloseButton = pCloseButton;
    return pRow;
}

// Call it once per dialog: it installs the dialog's layout, and a widget takes only one. That
// layout takes over both layouts passed in, and setStyleSheet replaces whatever sheet was set
// before.
QPushButton* KVRTitleBandDialog::LayOutFolderChoice(QHBoxLayout* pTitleRow, QLayout* pMiddle,
                                                    const QString& strButtonText)
{
    pMiddle->setContentsMargins(10, 10, 10, 10);
    auto* pButton = new QPushButton(strButtonText, this);
    pButton->setObjectName(QStringLiteral("SelectCloudDataButton"));
    auto* pBottomRow = new QHBoxLayout;
    pBottomRow->addStretch();
    pBottomRow->addWidget(pButton);
    pBottomRow->addStretch();
    pBottomRow->setContentsMargins(10, 0, 10, 10);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pTitleRow, 1);
    pLayout->addLayout(pMiddle, 15);
    pLayout->addLayout(pBottomRow, 2);
    pLayout->setContentsMargins(5, 5, 5, 5);
    setFixedSize(480, 350);
    setStyleSheet(BaseStyleSheet() + ActionButtonStyle("SelectCloudDataButton", 100) + FolderViewStyle());
    return pButton;
}

QString KVRTitleBandDialog::BaseStyleSheet()
{
    return QStringLiteral("QWidget{font-size:12px;font-family:'Microsoft YaHei';color:#333333;}"
                          "QLabel#TitleLabel{color:#ffffff;}"
                          "QPushButton{background:transparent;}");
}

QString KVRTitleBandDialog::ActionButtonStyle(const char* szObjectName, int nWidth)
{
    // The first arg call fills the name into all the %1 selectors, the second the width into both
    // %2 places. A width of 100 gives min-width:100px and max-width:100px, which fixes the
    // button's width.
    return QStringLiteral("QPushButton#%1{border:1px solid #dddddd;background:#f0f0f0;color:#333333;"
                          "min-width:%2px;max-width:%2px;min-height:30px;max-height:30px;}"
                          "QPushButton#%1:hover,QPushButton#%1:focus{background:#219afd;color:#ffffff;}")
        .arg(QLatin1String(szObjectName))
        .arg(nWidth);
}

QString KVRTitleBandDialog::FolderViewStyle()
{
    return QStringLiteral("QTreeWidget,QListWidget{background:transparent;border:1px solid #d8d8d8;outline:0px;}"
                          "QTreeWidget::item{height:25px;}"
                          "QTreeWidget::item:hover,QListWidget::item:hover{background:#daeaff;}"
                          "QTreeWidget::item:selected,QListWidget::item:selected{background:#daeaff;color:#333333;}");
}

QString KVRTitleBandDialog::LineEditStyle()
{
    return QStringLiteral("QLineEdit{min-height:30px;max-height:30px;background:#ffffff;border:1px solid #d8d8d8;}"
                          "QLineEdit:focus{border:1px groove #d8d8d8;}");
}

} // namespace KVR
