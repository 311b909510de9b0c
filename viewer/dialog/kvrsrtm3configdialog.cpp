/*
 * Lets the user choose an output folder and format for one SRTM3 tile, then starts its download.
 * SetTileInfo must supply the tile's name and description first, as the download slot builds the
 * archive's file name from one and its address from the other. Once both pass their checks, the
 * dialog hides and hands over to a KVRSRTM3DownloadDialog, whose destruction closes this one.
 */
#include "dialog/kvrsrtm3configdialog.h"

#include "dialog/kvrprompt.h"
#include "dialog/kvrsrtm3downloaddialog.h"
#include "tool/kvrdeferredcloseguard.h"
#include "tool/kvrlastopenfilepath.h"
#include "tool/kvronlinesettings.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>
#include <QVBoxLayout>

namespace KVR {

KVRSRTM3ConfigDialog::KVRSRTM3ConfigDialog(QWidget* parent)
    : KVRBaseDialog(parent)
    , m_pMainWindow(parent)
    , m_pPathEdit(new QLineEdit(this))
    , m_pTypeCombo(new QComboBox(this))
{
    setModal(false);
    setWindowTitle(QStringLiteral("  SRTM3下载配置"));
    setFixedSize(520, 150);

    // Disabled so that the path comes from the folder chooser alone; the download reads
    // m_strOutputPath, not this text.
    m_pPathEdit->setEnabled(false);
    auto* selectButton = new QPushButton(QStringLiteral("选择"), this);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(new QLabel(QStringLiteral("输出位置"), this));
    pathRow->addWidget(m_pPathEdit, 1);
    pathRow->addWidget(selectButton);

    // The order matters: the download slot takes index 0 to mean TIF.
    m_pTypeCombo->addItems({QStringLiteral("TIF"), QStringLiteral("HGT")});
    m_pTypeCombo->setFixedWidth(170);
    auto* downloadButton = new QPushButton(QStringLiteral("下载"), this);
    auto* cancelButton = new QPushButton(QStringLiteral("取消"), this);
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(new QLabel(QStringLiteral("输出类型"), this));
    typeRow->addWidget(m_pTypeCombo);
    typeRow->addStretch(1);
    typeRow->addWidget(downloadButton);
    typeRow->addWidget(cancelButton);

    auto* content = new QVBoxLayout;
    content->addLayout(pathRow);
    content->addLayout(typeRow);
    AddContentLayout(content);

    connect(selectButton, &QPushButton::clicked, this, &KVRSRTM3ConfigDialog::SlotSelectSavePath);
    connect(downloadButton, &QPushButton::clicked, this, &KVRSRTM3ConfigDialog::SlotDownloadSRTM3Data);
    connect(cancelButton, &QPushButton::clicked, this, &KVRSRTM3ConfigDialog::SlotCloseDialog);
}

void KVRSRTM3ConfigDialog::SetTileInfo(const QString& strName, const QString& strDescription)
{
    m_strTileName = strName;
    m_strTileDescription = strDescription;
}

// Returns an absolute http or https address, or an empty string for blank or unusable text, which
// the caller treats as a refusal.
QString KVRSRTM3ConfigDialog::ResolveArchiveUrl(const QString& strDescription)
{
    const QString text = strDescription.trimmed();
    if (text.isEmpty())
        return QString();
    QUrl url(text, QUrl::StrictMode);
    if (url.scheme().isEmpty()) {
        // Text without a scheme is relative to the configured base. The two are joined as they
        // stand, with no slash added between them.
        const QString base = KVROnlineSettings::Srtm3ArchiveBase();
        if (base.isEmpty())
            return QString();
        url = QUrl(base + text, QUrl::StrictMode);
    }
    const QString scheme = url.scheme().toLower();
    // Checked after the join, so a bad base is refused too. Text such as C:/a.zip parses with the
    // scheme "c" and ends here.
    if (!url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty())
        return QString();
    return url.toString();
}

bool KVRSRTM3ConfigDialog::BeforeClose()
{
    emit SignalSetGuiEnabled(true);
    return true;
}

void KVRSRTM3ConfigDialog::SlotSelectSavePath()
{
    m_strOutputPath = KVRPrompt::GetExistingDirectory(this, QStringLiteral("打开"), GetLastOpenFilePath());
    if (m_strOutputPath.isEmpty()) {
        KVRPrompt::Information(this, QStringLiteral("提示"), QStringLiteral("请选择保存路径"));
        return;
    }
    SetLastOpenFilePath(m_strOutputPath);
    m_pPathEdit->setText(m_strOutputPath);
}

void KVRSRTM3ConfigDialog::SlotDownloadSRTM3Data()
{
    if (m_strOutputPath.isEmpty()) {
        KVRPrompt::Information(this, QStringLiteral("提示"), QStringLiteral("保存路径不能为空"));
        return;
    }
    // Name and address come from a layer's features: the name becomes a file name, the address
    // goes to the network and, on failure, to the browser.
    static const QRegularExpression blockName(QStringLiteral("^[A-Za-z][0-9]{1,2}$"));
    const QString url = ResolveArchiveUrl(m_strTileDescription);
    // One letter and one or two digits: J50 passes, AB50 and J500 do not. This keeps slashes and
    // dots out of the file path built below.
    if (!blockName.match(m_strTileName).hasMatch() || url.isEmpty()) {
        KVRPrompt::Information(this, QStringLiteral("提示"), QStringLiteral("该分块的下载信息有误，无法下载！"));
        return;
    }
    SetLastOpenFilePath(m_strOutputPath);

    // The download waits for the server in a nested event loop; this dialog must outlive it.
    KVRDeferredCloseGuard guard(this);
    // Parented to the main window, so deleting this dialog does not delete the download with it.
    auto* download = new KVRSRTM3DownloadDialog(m_pMainWindow);
    // Connected before the start, since the download may end while StartSRTM3Download is still
    // running.
    connect(download, &QObject::destroyed, this, &QWidget::close);
    download->SetOutputTif(m_pTypeCombo->currentIndex() == 0);
    download->show();
    emit SignalRecordUserOperation(QStringLiteral("0079"), QStringLiteral("01"), m_strTileName);
    // Hidden rather than closed, because this function is still running and the destroyed signal
    // closes the dialog later.
    hide();
    download->StartSRTM3Download(url, m_strOutputPath + '/' + m_strTileName + QStringLiteral(".zip"));
}

void KVRSRTM3ConfigDialog::SlotCloseDialog()
{
    emit SignalRecordUserOperation(QStringLiteral("0079"), QStringLiteral("03"), QString());
    close();
}

} // namespace KVR
