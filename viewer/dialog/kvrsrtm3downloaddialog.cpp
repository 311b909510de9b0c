/*
 * Fetches a zip of terrain tiles through KVRDownloadControl, shows the progress, unpacks it and,
 * with TIF output on, merges the tiles on the calling thread. StartSRTM3Download stores the
 * address and archive path that later slots read, then the control's signals drive the rest:
 * progress moves the first bar, and the finished or the error slot ends the run. User closing goes
 * through QueryClose and sets m_bClosed, so that a start still in progress can stop its download.
 * SetOutputTif has to be called before the download finishes, when the choice is read.
 */
#include "dialog/kvrsrtm3downloaddialog.h"

#include "dialog/kvrprompt.h"
#include "tool/kvrdeferredcloseguard.h"
#include "tool/kvrfiletool.h"
#include "tool/kvrgdaltool.h"
#include "tool/kvrtreewidgettool.h"
#include "tool/kvrweblink.h"

#include <QCloseEvent>
#include <QDebug>
#include <QDesktopServices>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>

namespace KVR {
namespace {

const char* const kStyle = "QLabel#SRTM3DownloadLabel { font: bold 12px \"Microsoft YaHei\"; color: #353535; }"
                           "QPushButton#SRTM3DownloadButton { font: 12px \"Microsoft YaHei\"; background: white;"
                           " border: 1px solid #bcbcbc; border-radius: 3px; min-width: 70px; }"
                           "QPushButton#SRTM3DownloadButton:hover { background: #0187ff; color: white; }";

QLabel* MakeLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("SRTM3DownloadLabel"));
    return label;
}

// Whole percent for both bars. The product is formed in double, so a large byte count times 100
// cannot overflow, and the cast truncates: 999 of 1000 gives 99. A total of zero or less gives 0
// instead of a division by zero.
int Percent(qint64 nDone, qint64 nTotal)
{
    return nTotal > 0 ? int(double(nDone) * 100.0 / double(nTotal)) : 0;
}

} // namespace

KVRSRTM3DownloadDialog::KVRSRTM3DownloadDialog(QWidget* parent)
    : QDialog(parent)
    , m_pDownloadBar(new QProgressBar(this))
    , m_pFileNameLabel(MakeLabel(QString(), this))
    , m_pReceivedLabel(MakeLabel(QString(), this))
    , m_pTotalLabel(MakeLabel(QString(), this))
    , m_pConvertLabel(MakeLabel(QStringLiteral("转换进度"), this))
    , m_pConvertBar(new QProgressBar(this))
    , m_pCancelButton(new QPushButton(QStringLiteral("取消"), this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("  SRTM3下载"));
    setFixedSize(550, 150);
    setStyleSheet(QLatin1String(kStyle));

    m_pDownloadBar->setRange(0, 100);
    m_pConvertBar->setRange(0, 100);
    m_pDownloadBar->setValue(0);
    m_pConvertBar->setValue(0);
    m_pCancelButton->setObjectName(QStringLiteral("SRTM3DownloadButton"));

    auto* sizes = new QHBoxLayout;
    sizes->addWidget(m_pFileNameLabel);
    sizes->addStretch(1);
    sizes->addWidget(MakeLabel(QStringLiteral("目前已下载:"), this));
    sizes->addWidget(m_pReceivedLabel);
    sizes->addWidget(MakeLabel(QStringLiteral("文件总大小:"), this));
    sizes->addWidget(m_pTotalLabel);

    auto* grid = new QGridLayout(this);
    grid->addWidget(MakeLabel(QStringLiteral("下载进度"), this), 0, 0);
    grid->addWidget(m_pDownloadBar, 0, 1);
    grid->addLayout(sizes, 1, 1);
    grid->addWidget(m_pConvertLabel, 2, 0);
    grid->addWidget(m_pConvertBar, 2, 1);
    grid->addWidget(m_pCancelButton, 3, 1, Qt::AlignRight);

    connect(m_pCancelButton, &QPushButton::clicked, this, &KVRSRTM3DownloadDialog::SlotCloseDialog);
}

void KVRSRTM3DownloadDialog::SetOutputTif(bool bTif)
{
    m_bOutputTif = bTif;
    m_pConvertLabel->setVisible(bTif);
    m_pConvertBar->setVisible(bTif);
}

void KVRSRTM3DownloadDialog::StartSRTM3Download(const QString& strUrl, const QString& strArchivePath)
{
    // The length request waits in a nested event loop, where the user may close the dialog.
    KVRDeferredCloseGuard guard(this);
    m_strDownloadUrl = strUrl;
    m_strArchivePath = strArchivePath;
    m_pFileNameLabel->setText(KVRFileTool::GetFileName(strArchivePath));
    // Owned by the dialog as its child; the QPointer member turns null if the control is destroyed
    // earlier.
    m_pDownloadControl = new KVRDownloadControl(this);
    // Connected before the start: a download without a length fails within StartDownload.
    connect(m_pDownloadControl, &KVRDownloadControl::SignalSendDownloadProcess, this,
            &KVRSRTM3DownloadDialog::SlotShowDownloadProcess);
    connect(m_pDownloadControl, &KVRDownloadControl::SignalDownloadFinished, this,
            &KVRSRTM3DownloadDialog::SlotDownloadFinished);
    connect(m_pDownloadControl, &KVRDownloadControl::SignalDownloadError, this,
            &KVRSRTM3DownloadDialog::SlotDownloadError);
    m_pDownloadControl->StartDownload(strUrl, strArchivePath);
    // StartDownload can return after the dialog was closed, when QueryClose may have found no
    // parts to abort, so the download is stopped here.
    if (m_bClosed && m_pDownloadControl)
        m_pDownloadControl->AbortDownload();
}

bool KVRSRTM3DownloadDialog::QueryClose()
{
    // Without a control or outstanding parts no download would be interrupted, so no question is
    // asked.
    if (!m_pDownloadControl || m_pDownloadControl->OutstandingPartCount() == 0)
        return true;
    KVRDeferredCloseGuard guard(this);
    QMessageBox box(QMessageBox::Question, QStringLiteral("提示"), QStringLiteral("正在下载数据，确定退出吗?"),
                    QMessageBox::NoButton, this);
    QPushButton* quit = box.addButton(QStringLiteral("退出"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    box.setDefaultButton(quit);
    if (KVRPrompt::Exec(box) != quit)
        return false;
    // The download may have ended while the question was open.
    if (m_pDownloadControl && m_pDownloadControl->OutstandingPartCount() > 0)
        m_pDownloadControl->AbortDownload();
    return true;
}

// QDialog sends Escape here, and the cancel button arrives through SlotCloseDialog. An agreed
// close ends in accept(); a refused one emits rejected() with the dialog still open, so listeners
// must not take that signal for the end of the dialog.
void KVRSRTM3DownloadDialog::reject()
{
    if (QueryClose())
        accept();
    else
        emit rejected();
}

// QDialog's own handler is not called, as it would run reject() and ask the question a second
// time. This path therefore bypasses done() and sets the closed flag itself; a refused close
// leaves an earlier true value standing.
void KVRSRTM3DownloadDialog::closeEvent(QCloseEvent* event)
{
    const bool bClose = QueryClose();
    event->setAccepted(bClose);
    m_bClosed = m_bClosed || bClose;
}

void KVRSRTM3DownloadDialog::done(int r)
{
    m_bClosed = true;
    QDialog::done(r);
}

void KVRSRTM3DownloadDialog::SlotCloseDialog()
{
    reject();
}

void KVRSRTM3DownloadDialog::SlotShowDownloadProcess(DownLoadParam stuParam)
{
    m_pDownloadBar->setValue(Percent(stuParam.nBytesReceived, stuParam.nBytesTotal));
    // The total is written with the first report, the received size with each one.
    if (m_pTotalLabel->text().isEmpty())
        m_pTotalLabel->setText(KVRTreeWidgetTool::SizeToText(stuParam.nBytesTotal, false));
    m_pReceivedLabel->setText(KVRTreeWidgetTool::SizeToText(stuParam.nBytesReceived, false));
}

void KVRSRTM3DownloadDialog::SlotDownloadFinished()
{
    // The steps below cannot be cancelled, so the button stays off unless the failure branch turns
    // it on again.
    m_pCancelButton->setEnabled(false);
    const QString folder = KVRFileTool::GetFileDir(m_strArchivePath);
    QStringList tiles;
    for (const QString& path : KVRFileTool::ExtractZipSafely(m_strArchivePath, folder)) {
        if (path.endsWith(QLatin1String(".hgt")))
            tiles << path;
    }
    // An archive without a path ending in .hgt counts as a failed download, even if it held other
    // files. The archive is then not removed, the dialog stays open and the browser gets the same
    // address.
    if (tiles.isEmpty()) {
        m_pCancelButton->setEnabled(true);
        KVRPrompt::Information(this, QStringLiteral("提示"), QStringLiteral("地形数据下载失败, 请使用浏览器下载！"));
        KVRWebLink::Open(m_strDownloadUrl);
        return;
    }
    QFile::remove(m_strArchivePath);
    if (m_bOutputTif) {
        KVRGDALTool tool;
        connect(&tool, &KVRGDALTool::SignalConverProgress, this, &KVRSRTM3DownloadDialog::SlotShowConvertProgress);
        // Goes two levels up from the first tile, so tiles are expected one folder below the
        // output folder: D:/dem/H50/N30E114.hgt with the archive D:/dem/H50.zip gives
        // D:/dem/H50.tif.
        const QString output = KVRFileTool::GetFileDir(KVRFileTool::GetFileDir(tiles.first())) + '/'
                               + KVRFileTool::GetBaseName(m_strArchivePath) + QStringLiteral(".tif");
        if (!tool.MergeSRTMTiles(tiles, output))
            qWarning() << "SRTM3 tiles not merged into" << output;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    close();
}

void KVRSRTM3DownloadDialog::SlotDownloadError()
{
    KVRPrompt::Information(this, QStringLiteral("提示"), QStringLiteral("地形数据下载失败, 请使用浏览器下载！"));
    close();
    // The member can still be read after close(), because WA_DeleteOnClose defers the deletion to
    // the event loop.
    KVRWebLink::Open(m_strDownloadUrl);
}

void KVRSRTM3DownloadDialog::SlotShowConvertProgress(int nCurCount, int nTotalCount)
{
    m_pConvertBar->setValue(Percent(nCurCount, nTotalCount));
    // The merge runs on this thread: paint the bar before the next tile.
    m_pConvertBar->repaint();
}

} // namespace KVR
