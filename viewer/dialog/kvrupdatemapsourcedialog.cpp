/*
 * Downloads the map source package after a warning and reports success with
 * SignalDownloadFinished. UpdateMapSource opens the partial file and gives it to a
 * KVRDownloadTool, whose two signals lead to OnDownloadFinished, which renames the file, or
 * OnDownloadError, which discards it and allows another try. m_pPackageFile is non-null only while
 * a partial file is in hand, and m_bDownloading only covers the time between the start and the
 * result. A close or destruction in between has to abort the tool before the file is dropped,
 * because the tool still holds the pointer.
 */
#include "dialog/kvrupdatemapsourcedialog.h"

#include "dialog/kvrprompt.h"
#include "tool/kvrdownloadtool.h"
#include "tool/kvronlinesettings.h"
#include "widget/kvrpushbutton.h"

#include "ekfile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace KVR {

namespace {

QString PartPath(const QString& strPackage)
{
    return strPackage + QStringLiteral(".part");
}

} // namespace

KVRUpdateMapSourceDialog::KVRUpdateMapSourceDialog(QWidget* parent)
    : KVRBaseDialog(parent)
{
    setWindowTitle(QStringLiteral("图源更新"));
    setFixedSize(400, 130);

    QLabel* label = new QLabel(QStringLiteral(
        "    更新图源会删除当前KVR图源文件夹下的所有图源，请确保您未在KVR图源文件夹下添加自己的图源，或已经做好备份。"), this);
    label->setObjectName(QStringLiteral("UpdateMapSourceLabel"));
    label->setWordWrap(true);
    m_pUpdateButton = new KVRPushButton(QStringLiteral("更新"), this);
    m_pCancelButton = new KVRPushButton(QStringLiteral("取消"), this);

    QHBoxLayout* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(m_pUpdateButton);
    buttons->addSpacing(50);
    buttons->addWidget(m_pCancelButton);
    buttons->addStretch();

    QVBoxLayout* content = new QVBoxLayout();
    content->setContentsMargins(10, 10, 10, 10);
    content->setSpacing(0);
    content->addWidget(label);
    content->addSpacing(20);
    content->addLayout(buttons);
    AddContentLayout(content);

    connect(m_pUpdateButton, &QPushButton::clicked, this, &KVRUpdateMapSourceDialog::UpdateMapSource);
    connect(m_pCancelButton, &QPushButton::clicked, this, &QWidget::close);
}

KVRUpdateMapSourceDialog::~KVRUpdateMapSourceDialog()
{
    // Deleted without a close (its parent went first): the download must stop writing first.
    BeforeClose();
}

QString KVRUpdateMapSourceDialog::PackagePath()
{
    // A relative folder is refused because it would resolve against the current working directory.
    // cleanPath drops a trailing slash, so "C:/Temp/kvr/" gives "C:/Temp/kvr/BaseLayers.zip".
    const QString folder = QString::fromUtf8(EKC::EKFile::m_strAppTempPath.Cstr());
    if (folder.isEmpty() || QDir::isRelativePath(folder))
        return QString();
    return QDir::cleanPath(folder) + QStringLiteral("/BaseLayers.zip");
}

void KVRUpdateMapSourceDialog::UpdateMapSource()
{
    if (m_bDownloading)
        return;

    const QString package = PackagePath();
    const QString part = PartPath(package);
    DropPartFile();
    if (package.isEmpty() || !QDir().mkpath(QFileInfo(package).absolutePath())) {
        qWarning().noquote() << QStringLiteral("当前路径无法写入临时下载图源文件");
        return;
    }
    // The old package goes before the download starts, so after a failure no earlier
    // BaseLayers.zip can be taken for the new one.
    QFile::remove(package);
    QFile::remove(part);
    m_pPackageFile = new QFile(part, this);
    if (!m_pPackageFile->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning().noquote() << QStringLiteral("当前路径无法写入临时下载图源文件");
        DropPartFile();
        return;
    }

    const QString base = KVROnlineSettings::UpdateServerBaseUrl();
    if (base.isEmpty()) {
        OnDownloadError();
        return;
    }

    // Replacing the tool here destroys the one from an earlier attempt. The handlers leave it
    // alone, since they are called from its own signals.
    m_pDownloadTool = std::make_unique<KVRDownloadTool>();
    connect(m_pDownloadTool.get(), &KVRDownloadTool::SignalDownloadFinished, this,
        &KVRUpdateMapSourceDialog::OnDownloadFinished);
    connect(m_pDownloadTool.get(), &KVRDownloadTool::SignalDownloadError, this,
        &KVRUpdateMapSourceDialog::OnDownloadError);
    // Set before the start, so that a result signalled from within StartDownload is not
    // overwritten.
    m_bDownloading = true;
    m_pUpdateButton->setEnabled(false);
    m_pDownloadTool->StartDownload(QUrl(base + QStringLiteral("Layer/BaseLayers.zip")), m_pPackageFile);
}

bool KVRUpdateMapSourceDialog::BeforeClose()
{
    if (m_bDownloading && m_pDownloadTool)
        m_pDownloadTool->AbortDownload();
    m_bDownloading = false;
    DropPartFile();
    return true;
}

void KVRUpdateMapSourceDialog::OnDownloadFinished()
{
    m_bDownloading = false;
    const QString part = m_pPackageFile->fileName();
    const QString package = part.chopped(int(qstrlen(".part")));
    // close() writes out what is still buffered, so the error is read after it: a full disk may
    // show up only here.
    m_pPackageFile->close();
    const bool flushed = m_pPackageFile->error() == QFileDevice::NoError;
    // QFile::rename does not replace an existing file, so the target has to be gone first.
    QFile::remove(package);
    if (!flushed || !QFile::rename(part, package)) {
        qWarning().noquote() << QStringLiteral("图源文件无法改名为") + package;
        OnDownloadError();
        return;
    }
    // The file now lives under its final name; with the pointer cleared, a later DropPartFile has
    // nothing to remove. Listeners of the signal below find the package complete.
    delete m_pPackageFile;
    m_pPackageFile = nullptr;
    hide();
    emit SignalDownloadFinished();
    close();
}

void KVRUpdateMapSourceDialog::OnDownloadError()
{
    // The state is reset before the message box, which blocks until the user answers it.
    m_bDownloading = false;
    DropPartFile();
    m_pUpdateButton->setEnabled(true);
    KVRPrompt::Information(this, QStringLiteral("注意"), QStringLiteral("图源更新失败，请稍后再试。"));
}

void KVRUpdateMapSourceDialog::DropPartFile()
{
    if (!m_pPackageFile)
        return;
    m_pPackageFile->close();
    m_pPackageFile->remove();
    delete m_pPackageFile;
    m_pPackageFile = nullptr;
}

} // namespace KVR
