/*
 * Shows a headline and a message about a resource, with one button that opens its download page in
 * the system's browser. The caller fills in the texts, the address and the resource name through
 * the setters before showing the dialog; the address and the name are used only when the button is
 * clicked. OpenDownloadPage() then records the operation, checks the address and closes the
 * dialog.
 */
#include "dialog/kvrbaidudiskresourcedialog.h"

#include "dialog/kvruserheadlabel.h"
#include "widget/kvrlabel.h"
#include "widget/kvrpushbutton.h"

#include <QDebug>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPixmap>
#include <QUrl>
#include <QVBoxLayout>

namespace KVR {

KVRBaiduDiskResourceDialog::KVRBaiduDiskResourceDialog(QWidget* parent)
    : KVRBaseDialog(parent)
{
    SetTitle(QStringLiteral("提示"));
    setFixedSize(310, 200);

    m_pHeadlineLabel = new KVRLabel(this);
    m_pHeadlineLabel->setWordWrap(true);
    m_pHeadlineLabel->setStyleSheet(QStringLiteral(
        "QLabel{font-size:16px; font-weight:bold; font-family:'Microsoft YaHei';color:#248000;}"));
    m_pMessageLabel = new KVRLabel(this);
    m_pMessageLabel->setWordWrap(true);
    m_pPictureLabel = new KVRUserHeadLabel(this);
    m_pPictureLabel->setFixedSize(30, 30);
    m_pPictureLabel->setPixmap(QPixmap(QStringLiteral(":/Images/kvr_icon/messagebox/information.png")));
    m_pDownloadButton = new KVRPushButton(QStringLiteral("前往百度网盘下载页"), this);
    m_pDownloadButton->setFixedWidth(150);

    QHBoxLayout* headRow = new QHBoxLayout();
    headRow->addWidget(m_pPictureLabel);
    headRow->addSpacing(20);
    headRow->addWidget(m_pHeadlineLabel);
    headRow->addStretch();
    QHBoxLayout* buttonRow = new QHBoxLayout();
    // The margins leave 280 of the 310 pixels, and 120 of space plus the 150 wide button take 270,
    // so a wider button needs less space before it.
    buttonRow->addSpacing(120);
    buttonRow->addWidget(m_pDownloadButton);

    QVBoxLayout* content = new QVBoxLayout();
    content->setContentsMargins(15, 0, 15, 0);
    content->setSpacing(0);
    content->addSpacing(20);
    content->addLayout(headRow);
    content->addSpacing(10);
    content->addWidget(m_pMessageLabel);
    content->addSpacing(20);
    content->addLayout(buttonRow);
    content->addSpacing(20);
    AddContentLayout(content);

    connect(m_pDownloadButton, &QPushButton::clicked, this, &KVRBaiduDiskResourceDialog::OpenDownloadPage);
}

void KVRBaiduDiskResourceDialog::SetHeadline(const QString& strHeadline)
{
    m_pHeadlineLabel->setText(strHeadline);
}

void KVRBaiduDiskResourceDialog::SetMessage(const QString& strMessage)
{
    m_pMessageLabel->setText(strMessage);
}

void KVRBaiduDiskResourceDialog::SetUrl(const QString& strUrl)
{
    m_strUrl = strUrl;
}

void KVRBaiduDiskResourceDialog::SetResourceName(const QString& strName)
{
    m_strResourceName = strName;
}

void KVRBaiduDiskResourceDialog::OpenDownloadPage()
{
    // Sent before the address is checked, so the record shows that the user asked for the page,
    // not that it was opened.
    emit SignalRecordUserOperation(QStringLiteral("0220"), QString(), m_strResourceName);
    // The address comes from the remote configuration: another scheme could start any handler.
    const QUrl url(m_strUrl, QUrl::TolerantMode);
    // The scheme is compared in lower case, so "HTTPS" passes as well. An empty address is not
    // valid, and one without a scheme has an empty scheme; both end in the warning.
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        QDesktopServices::openUrl(url);
    else
        qWarning().noquote() << QStringLiteral("网盘地址不是http或https地址，不打开");
    // Closes whether or not the page was opened. BeforeClose() agrees and the base dialog deletes
    // itself on closing, so nothing may rely on the dialog after this.
    close();
}

} // namespace KVR
