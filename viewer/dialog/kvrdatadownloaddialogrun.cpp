// The download and export runs of KVRDataDownLoadDialog.
#include "dialog/kvrdatadownloaddialog.h"

#include "dialog/kvrprompt.h"
#include "ekgeopolygon3d.h"
#include "thread/calcgeotilerange.h"
#include "thread/downloadimagethread.h"
#include "thread/exportimagethread.h"
#include "tool/kvrlastopenfilepath.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTextStream>
#include <QUrl>

#include <cmath>
#include <vector>

namespace KVR {

namespace {

const char* const kTip = "提示";
// The check in SlotBeginDownLoad is strictly greater, so a range of exactly 1000000 tiles still
// runs.
const qint64 kMaxTiles = 1000000;

} // namespace

// Built from the two edits on each call. Download, task file and export share one folder as long
// as neither text changes between them.
QString KVRDataDownLoadDialog::TaskFolder() const
{
    return m_pSaveFolderEdit->text() + QLatin1Char('/') + m_pTaskNameEdit->text();
}

// Refuses bad input before touching the widgets, then locks them, releases the old workers, deals
// out the tiles and starts the timer. The retry in SlotDownLoadFinished also enters here, so it
// passes the same checks and deals out the full range again.
void KVRDataDownLoadDialog::SlotBeginDownLoad()
{
    if (m_pTaskNameEdit->text().isEmpty()) {
        ShowTip(QStringLiteral("请输入任务名称！"));
        return;
    }
    if (m_pSaveFolderEdit->text().isEmpty()) {
        QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(kTip), QStringLiteral("未选择存储目录，请选择！"),
                        QMessageBox::Cancel, this);
        KVRPrompt::Exec(box);
        return;
    }
    if (m_strGeServerUrl.isEmpty()) {
        ShowTip(QStringLiteral("未设置地形服务器地址，无法下载！"));
        return;
    }
    // The absolute form goes back into the edit because TaskFolder() reads its path from there.
    const QString strSaveFolder = QDir(m_pSaveFolderEdit->text()).absolutePath();
    m_pSaveFolderEdit->setText(strSaveFolder);
    if (!QFileInfo::exists(strSaveFolder))
        QDir().mkdir(strSaveFolder);
    // Set here because SlotBeginExport does not touch it; the workers below get the same 0.
    m_pExportThread->m_nSourceType = 0;

    int nRowMin = 0, nColMin = 0, nRowMax = 0, nColMax = 0;
    CalcRange(nRowMin, nColMin, nRowMax, nColMax);
    if (GeoTileCount(nRowMin, nColMin, nRowMax, nColMax) > kMaxTiles) {
        ShowTip(QStringLiteral("所选区域和级别的瓦片数据量超过1000000，请分块下载！"));
        return;
    }

    m_pDownloadBar->show();
    m_pRangeGroup->setEnabled(false);
    m_pDownloadGroup->setEnabled(false);
    m_pBeginDownloadButton->setEnabled(false);
    if (!IsImported())
        WriteTaskFile();

    // Must come before new workers are added: the timer sums the counters of the whole list, and
    // tiles done by old workers would count towards this run.
    SlotReleaseThread();
    const QString strTaskFolder = TaskFolder();
    // Borrowed pointers for dealing out tiles; m_lstThreads holds the workers until
    // SlotReleaseThread deletes them. m_nThreadCount must be at least 1, since the loop below
    // indexes the pool and divides by its size.
    std::vector<DownLoadImageThread*> pool;
    for (int i = 0; i < m_nThreadCount; ++i) {
        auto* pThread = new DownLoadImageThread();
        // Matched by text at run time, so a changed signature shows up as a warning when this line
        // runs and not as a compile error.
        connect(pThread, SIGNAL(SignalDownLoadErrorInfo(QString)), this, SLOT(SlotTileDownLoadFailed(QString)));
        pThread->m_nLevel = m_nLevel;
        pThread->m_nSourceType = 0;
        pThread->m_strGeServerUrl = m_strGeServerUrl;
        pThread->m_strSavePath = strTaskFolder;
        pThread->m_fetchContext.m_strSavePath = EKC::EKString(strTaskFolder.toUtf8().constData());
        m_lstThreads.AddTail(pThread);
        pool.push_back(pThread);
    }
    // In turn, so neighbouring tiles go to different workers.
    size_t nNext = 0;
    // Both ends of the range are included. With 3 workers and rows 0 to 1, columns 0 to 1, worker
    // 0 gets (0,0) and (1,1), worker 1 gets (0,1) and worker 2 gets (1,0).
    for (int r = nRowMin; r <= nRowMax; ++r)
        for (int c = nColMin; c <= nColMax; ++c) {
            pool[nNext]->m_lstTileKeys.append(GeoTileKey(r, c));
            nNext = (nNext + 1) % pool.size();
        }
    // Started after the last key is dealt, because the key lists are filled without a lock.
    for (DownLoadImageThread* pThread : pool)
        pThread->start();
    // SlotTimerUpDate just raises the bar and takes an old value of 100 as the end. Without this
    // reset a retry would finish on its first tick.
    m_pDownloadBar->setValue(0);
    m_downloadTimer.start();

    // Columns come before rows here, unlike in CalcRange: columns 5 to 8 and rows 2 to 3 end the
    // text with "5 8 2 3".
    const QString strTarget = QStringLiteral("%1;%2;%3 %4 %5 %6")
                                  .arg(m_nLevel)
                                  .arg(QStringLiteral("谷歌地形.zrc"))
                                  .arg(nColMin)
                                  .arg(nColMax)
                                  .arg(nRowMin)
                                  .arg(nRowMax);
    emit SignalRecordUserOperation(QStringLiteral("0077"), QString(), strTarget);
}

void KVRDataDownLoadDialog::WriteTaskFile()
{
    const QString strTaskName = m_pTaskNameEdit->text();
    const QString strTaskFolder = TaskFolder();
    QDir().mkpath(strTaskFolder);
    QFile file(strTaskFolder + QLatin1Char('/') + strTaskName + QStringLiteral(".ztsk"));
    // Opened without QIODevice::Text, which on Windows would turn the "\n" into a second "\r\n"
    // pair. The stream is destroyed before the file and flushes its buffer then. Level 12 with
    // source index 0 gives TERRAIN======12======0.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // The line ends in "\r\n" whatever the platform, as the task reader expects.
        QTextStream stream(&file);
        stream << "TERRAIN======" << m_nLevel << "======" << m_pSourceCombo->currentIndex() << "\r\n";
    }
    if (m_pArea)
        m_pArea->Save(EKC::EKString((strTaskFolder + QLatin1Char('/') + strTaskName + QStringLiteral(".kml")).toUtf8().constData()));
}

void KVRDataDownLoadDialog::SlotTimerUpDate()
{
    int nRowMin = 0, nColMin = 0, nRowMax = 0, nColMax = 0;
    CalcRange(nRowMin, nColMin, nRowMax, nColMax);
    const qint64 nCount = GeoTileCount(nRowMin, nColMin, nRowMax, nColMax);
    qint64 nDone = 0;
    auto pos = m_lstThreads.GetHeadPosition();
    while (!m_lstThreads.IsEOF(pos))
        nDone += m_lstThreads.GetNext(pos)->m_nDoneCount;
    // Rounded down, so 999 of 1000 tiles show 99, and 100 needs the full count. An empty range
    // counts as complete at once.
    const int nValue = nCount > 0 ? int(nDone * 100 / nCount) : 100;
    const int nBefore = m_pDownloadBar->value();
    if (nValue > nBefore)
        m_pDownloadBar->setValue(nValue);
    // Tests the value from before this tick, so the bar shows 100 for one interval before the
    // finish runs.
    if (nBefore == 100)
        SlotDownLoadFinished();
}

void KVRDataDownLoadDialog::SlotDownLoadFinished()
{
    // Stopped first: the bar stands at 100, and a tick while the question below is open would
    // enter this method again.
    m_downloadTimer.stop();
    // Summed before SlotReleaseThread deletes the workers that hold the counts.
    int nFailed = 0;
    auto pos = m_lstThreads.GetHeadPosition();
    while (!m_lstThreads.IsEOF(pos))
        nFailed += m_lstThreads.GetNext(pos)->m_nFailedCount;
    SlotReleaseThread();
    if (nFailed > 0) {
        QMessageBox box(QMessageBox::Question, QString::fromUtf8(kTip),
                        QStringLiteral("数据下载完毕，其中有%1块数据下载失败，是否重新下载失败的数据？").arg(nFailed),
                        QMessageBox::NoButton, this);
        QPushButton* pRetry = box.addButton(QStringLiteral("重新下载"), QMessageBox::AcceptRole);
        box.addButton(QStringLiteral("继续导出"), QMessageBox::RejectRole);
        if (KVRPrompt::Exec(box) == pRetry) {
            SlotBeginDownLoad();
            return;
        }
    }
    // The buttons stay disabled on this path; SlotExportDataFinished enables them when the export
    // ends.
    if (m_pAutoExportCheck->isChecked()) {
        SlotBeginExport();
        return;
    }
    m_pBeginDownloadButton->setEnabled(true);
    m_pBeginExportButton->setEnabled(true);
    m_pOpenFolderButton->setEnabled(true);
}

// Flags all workers before waiting for the first, so they wind down side by side. The wait blocks
// the caller but must come before the delete, as a QThread may not be destroyed while it runs. An
// empty list is fine.
void KVRDataDownLoadDialog::SlotReleaseThread()
{
    auto pos = m_lstThreads.GetHeadPosition();
    while (!m_lstThreads.IsEOF(pos))
        m_lstThreads.GetNext(pos)->m_bStop = true;
    // A tile in progress ends first, retries and pauses included.
    pos = m_lstThreads.GetHeadPosition();
    while (!m_lstThreads.IsEOF(pos)) {
        DownLoadImageThread* pThread = m_lstThreads.GetNext(pos);
        pThread->wait();
        delete pThread;
    }
    m_lstThreads.RemoveAll();
}

void KVRDataDownLoadDialog::SlotBeginExport()
{
    // The fields set below belong to the thread while it runs, so a second start is turned away
    // before it can change them.
    if (m_pExportThread->isRunning())
        return;
    m_pExportBar->show();
    m_pBeginDownloadButton->setEnabled(false);
    m_pBeginExportButton->setEnabled(false);
    m_pExportGroup->setEnabled(false);

    const QString strTaskFolder = TaskFolder();
    m_pExportThread->m_nLevel = m_nLevel;
    // The thread gets its own copy of the area, so the dialog can change or drop its own during
    // the export. No area gives a null pointer.
    m_pExportThread->m_pRangeGeometry.reset(m_pArea ? new EKC::EKGeoPolygon3D(*m_pArea) : nullptr);
    m_pExportThread->m_strSavePath = strTaskFolder;
    m_pExportThread->m_fetchContext.m_strSavePath = EKC::EKString(strTaskFolder.toUtf8().constData());
    // Text that is not a number becomes 0.
    m_pExportThread->m_fBlockSizeMB = m_pBlockSizeEdit->text().toFloat();
    m_pExportThread->m_bSingleFile = m_pExportModeGroup->checkedId() == 0;
    m_pExportThread->m_bCompress = m_pCompressCheck->isChecked();
    m_pExportThread->m_bWorldFile = m_pWorldFileCheck->isChecked();
    m_pExportThread->m_fProgress = 0.0f;
    m_pExportThread->start();
    m_pExportBar->setValue(0);
    m_exportTimer.start();
}

void KVRDataDownLoadDialog::SlotExportTimerUpDate()
{
    // Rounded down, so 0.999 shows 99. Reaching 100 merely stops the timer; SlotExportDataFinished
    // does the rest.
    const int nValue = (int)std::floor(m_pExportThread->m_fProgress.load() * 100.0f);
    const int nBefore = m_pExportBar->value();
    if (nValue > nBefore)
        m_pExportBar->setValue(nValue);
    if (nBefore == 100)
        m_exportTimer.stop();
}

void KVRDataDownLoadDialog::SlotExportDataFinished()
{
    // The end can arrive before a tick has seen full progress, so the bar is filled here. The
    // widgets are unlocked before the result is checked, which lets the user start again after a
    // failure.
    m_exportTimer.stop();
    m_pExportBar->setValue(100);
    m_pExportGroup->setEnabled(true);
    m_pBeginDownloadButton->setEnabled(true);
    m_pBeginExportButton->setEnabled(true);
    m_pOpenFolderButton->setEnabled(true);
    // A file that could not be made is not an export that succeeded.
    if (!m_pExportThread->m_bSucceeded) {
        ShowTip(QStringLiteral("数据导出失败！"));
        return;
    }
    if (m_pAutoOpenCheck->isChecked())
        SlotOpenSavePath();
    else
        ShowTip(QStringLiteral("数据导出成功！"));
}

void KVRDataDownLoadDialog::SlotSelectSavePath()
{
    const QString strFolder = KVRPrompt::GetExistingDirectory(this, QStringLiteral("打开"), GetLastOpenFilePath());
    // The folder is remembered for the next file dialog once it has proved to be a directory; a
    // cancelled choice changes nothing.
    if (!strFolder.isEmpty() && QFileInfo(strFolder).isDir()) {
        SetLastOpenFilePath(strFolder);
        m_pSaveFolderEdit->setText(strFolder);
    }
}

void KVRDataDownLoadDialog::SlotOpenSavePath()
{
    // Opens the save folder, which is the parent of TaskFolder().
    QDesktopServices::openUrl(QUrl::fromLocalFile(QDir(m_pSaveFolderEdit->text()).absolutePath()));
}

} // namespace KVR
