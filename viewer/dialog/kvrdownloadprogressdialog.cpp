/*
 * Runs one tile download from its task to the exported files and shows the progress. A model on a
 * worker thread creates or reads the task file, saves tiles and exports, while a set of tile
 * threads fetches. Once the task is ready it is checked, its tiles are dealt out and the threads
 * start; results pass through UpdateDownloadResult to the model, and the last one leads to another
 * pass or to the export. Signals reach the model queued, so the order of emission is the order of
 * its work. m_task owns the polygon points until the export begins.
 */
#include "dialog/kvrdownloadprogressdialog.h"

#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QMetaType>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>

#include "dialog/kvrprompt.h"
#include "model/kvrdownloadtilemodel.h"
#include "thread/kvrdownloadtilethread.h"
#include "tool/kvrfiletool.h"
#include "tool/kvrtreewidgettool.h"
#include "widget/kvrlabel.h"
#include "widget/kvrprogressbar.h"
#include "widget/kvrpushbutton.h"

namespace KVR {

namespace {

const int kMaxThreads = 16;
const int kMaxLevel = 22;
// The caption on the button is also the pause state: PauseResumeThread compares the text with
// kPause.
const char* const kPause = "暂停";
const char* const kResume = "恢复";

// A question with two captioned buttons, run through the prompt service; true for the first.
bool AskWithButtons(QWidget* parent, const QString& text, QMessageBox::StandardButton first, const QString& firstText,
                    QMessageBox::StandardButton second, const QString& secondText)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("提示"), text, first | second, parent);
    box.button(first)->setText(firstText);
    box.button(second)->setText(secondText);
    return KVRPrompt::Exec(box) == box.button(first);
}

// Whether the progress row names the thread's list: its first tile.
bool IsListOf(const ThreadProgressParameter& progress, const KVRDownloadTileThread* thread)
{
    // The first tile is enough to identify a list, since tiles are dealt to one thread each; an
    // empty list matches nothing.
    const QList<KVRTileDownloadResult>& tiles = thread->GetTileList();
    return !tiles.isEmpty() && tiles.first().nRow == progress.nRow && tiles.first().nCol == progress.nCol &&
           tiles.first().nLevel == progress.nLevel;
}

} // namespace

KVRDownloadProgressDialog::KVRDownloadProgressDialog(QWidget* parent)
    : KVRBaseDialog(parent)
    , m_pSourceLabel(new KVRLabel(this))
    , m_pLevelLabel(new KVRLabel(this))
    , m_pResolutionLabel(new KVRLabel(this))
    , m_pTileLabel(new KVRLabel(this))
    , m_pSizeLabel(new KVRLabel(this))
    , m_pProgressBar(new KVRProgressBar(this))
    , m_pPauseButton(new KVRPushButton(QString::fromUtf8(kPause), this))
    , m_pCancelButton(new KVRPushButton(QStringLiteral("取消"), this))
    , m_pWorkerThread(new QThread)
    , m_pModel(new KVRDownloadTileModel)
{
    // It stays open beside the 3D view while the user works there.
    setModal(false);
    // The model has no parent, since Qt will not move a child object to another thread. From here
    // on this dialog's signals run its slots on the worker thread.
    m_pModel->moveToThread(m_pWorkerThread);
    // A task file left open by a cancel while creating or reading is closed on the model's thread.
    connect(m_pWorkerThread, &QThread::finished, m_pModel, &KVRDownloadTileModel::CloseTaskFile, Qt::DirectConnection);

    // Queued connections copy their arguments through the meta-type system, so the structs and
    // containers that cross between the threads must be registered before the first emit.
    qRegisterMetaType<DownloadParameter>("DownloadParameter");
    qRegisterMetaType<KVRExportParameter>("ExportParameter");
    qRegisterMetaType<KVRTileDownloadResult>("TileDownloadResult");
    qRegisterMetaType<QMap<int, QImage*>>("QMap<int, QImage*>");
    qRegisterMetaType<QList<ThreadProgressParameter>>("QList<ThreadProgressParameter>");

    auto* sourceRow = new QHBoxLayout();
    sourceRow->addWidget(new KVRLabel(QStringLiteral("图源:"), this));
    sourceRow->addWidget(m_pSourceLabel);
    sourceRow->addStretch();
    sourceRow->addWidget(new KVRLabel(QStringLiteral("级别:"), this));
    sourceRow->addWidget(m_pLevelLabel);
    auto* summaryRow = new QHBoxLayout();
    summaryRow->addWidget(new KVRLabel(QStringLiteral("最大分辨率:"), this));
    summaryRow->addWidget(m_pResolutionLabel);
    summaryRow->addStretch();
    summaryRow->addWidget(new KVRLabel(QStringLiteral("瓦片:"), this));
    summaryRow->addWidget(m_pTileLabel);
    summaryRow->addStretch();
    summaryRow->addWidget(new KVRLabel(QStringLiteral("体积:"), this));
    summaryRow->addWidget(m_pSizeLabel);
    auto* buttonRow = new QHBoxLayout();
    buttonRow->addStretch();
    buttonRow->addWidget(m_pPauseButton);
    buttonRow->addSpacing(50);
    buttonRow->addWidget(m_pCancelButton);
    buttonRow->addStretch();
    auto* content = new QVBoxLayout();
    content->setContentsMargins(10, 10, 10, 10);
    content->setSpacing(10);
    content->addLayout(sourceRow);
    content->addLayout(summaryRow);
    content->addWidget(m_pProgressBar);
    content->addLayout(buttonRow);
    content->addStretch();
    AddContentLayout(content);
    SetTitle(QStringLiteral("  下载管理"));
    setWindowTitle(QStringLiteral("下载管理"));
    setFixedSize(450, 160);

    connect(this, &KVRDownloadProgressDialog::SignalExport, m_pModel, &KVRDownloadTileModel::Export);
    connect(this, &KVRDownloadProgressDialog::SignalSaveDownloadTask, m_pModel, &KVRDownloadTileModel::SaveDownloadTask);
    connect(this, &KVRDownloadProgressDialog::SignalReopenCacheFilePath, m_pModel,
            &KVRDownloadTileModel::OpenTaskDatabase);
    connect(this, &KVRDownloadProgressDialog::SignalSaveTileData, m_pModel, &KVRDownloadTileModel::SaveTileData);
    connect(this, &KVRDownloadProgressDialog::SignalStopAndCommitCurData, m_pModel,
            &KVRDownloadTileModel::StopAndCommitCurData);
    connect(this, &KVRDownloadProgressDialog::SignalReadDownloadTask, m_pModel, &KVRDownloadTileModel::ReadDownloadTask);
    connect(m_pModel, &KVRDownloadTileModel::SignalExportProgress, this, &KVRDownloadProgressDialog::UpdateExportProgress);
    connect(m_pModel, &KVRDownloadTileModel::SignalDeleteProgress, this, &KVRDownloadProgressDialog::UpdateDeleteProgress);
    connect(m_pModel, &KVRDownloadTileModel::SignalSaveDownloadTaskFinished, this,
            &KVRDownloadProgressDialog::SlotSaveDownloadTaskFinished);
    connect(m_pModel, &KVRDownloadTileModel::SignalReadDownloadTaskFinished, this,
            &KVRDownloadProgressDialog::SlotReadDownloadTaskFinished);
    connect(m_pCancelButton, &QPushButton::clicked, this, &QWidget::close);
    connect(m_pPauseButton, &QPushButton::clicked, this, &KVRDownloadProgressDialog::PauseResumeThread);
}

// The order matters: tile threads end before the points given to them are freed, and the worker
// ends before the model living on it is deleted. StopWorkerThread leaves the pointer null, which
// makes the delete after it do nothing.
KVRDownloadProgressDialog::~KVRDownloadProgressDialog()
{
    KVRDownloadTileModel::StopAndDeleteThreads(m_tileThreads);
    StopWorkerThread();
    delete m_pWorkerThread;
    delete m_pModel;
    delete[] m_task.Points;
}

// Takes ownership of Points, which has to come from new[]. The pointers are compared first because
// a task handed back with the same array would otherwise have it freed just before use.
void KVRDownloadProgressDialog::SetTask(const DownloadParameter& stuDownloadParameter)
{
    if (m_task.Points != stuDownloadParameter.Points)
        delete[] m_task.Points;
    m_task = stuDownloadParameter;
}

void KVRDownloadProgressDialog::SetDownloadParameter(const DownloadParameter& stuDownloadParameter)
{
    SetTask(stuDownloadParameter);
    ShowMapSource();
    ShowDownloadLevels();
    ShowTaskSummary();
}

// Starting a running thread does nothing in Qt, so a repeated call changes nothing. Once
// StopWorkerThread has cleared the pointer this returns false, and the dialog takes no further
// task.
bool KVRDownloadProgressDialog::StartWorkerThread()
{
    if (!m_pWorkerThread)
        return false;
    m_pWorkerThread->start();
    return m_pWorkerThread->isRunning();
}

// Blocks the caller until the model has worked off its queue. The null pointer left behind tells
// UpdateDownloadResult to drop late results.
void KVRDownloadProgressDialog::StopWorkerThread()
{
    if (!m_pWorkerThread)
        return;
    if (m_pWorkerThread->isRunning()) {
        // Queued behind the model's pending work (a commit included), so that work still runs.
        QThread* worker = m_pWorkerThread;
        QMetaObject::invokeMethod(m_pModel, [worker] { worker->quit(); }, Qt::QueuedConnection);
        worker->wait();
    }
    delete m_pWorkerThread;
    m_pWorkerThread = nullptr;
}

void KVRDownloadProgressDialog::CreateDownloadTask()
{
    if (!StartWorkerThread())
        return;
    m_pProgressBar->SetFinished(QStringLiteral("正在创建下载任务"));
    emit SignalSaveDownloadTask(m_task);
}

void KVRDownloadProgressDialog::ReadDownloadTask(const QString& strTaskFile)
{
    if (!StartWorkerThread())
        return;
    m_pProgressBar->SetFinished(QStringLiteral("正在设置下载参数"));
    emit SignalReadDownloadTask(strTaskFile);
}

void KVRDownloadProgressDialog::ShowMapSource()
{
    const QString base = m_task.DownloadType == 1 ? QStringLiteral("谷歌历史影像")
                                                  : KVRFileTool::GetBaseName(m_task.BaseZrcPath);
    const QString over = KVRFileTool::GetBaseName(m_task.OverZrcPath);
    if (!over.isEmpty() && !base.isEmpty())
        m_pSourceLabel->setText(over + "+" + base);
    else
        m_pSourceLabel->setText(over.isEmpty() ? base : over);
}

void KVRDownloadProgressDialog::ShowDownloadLevels()
{
    QStringList levels;
    for (int level : m_task.LevelList)
        levels << QString::number(level);
    m_pLevelLabel->setText(levels.join("/"));
}

void KVRDownloadProgressDialog::ShowTaskSummary()
{
    m_pResolutionLabel->setText(QStringLiteral("%1m/像素").arg(m_task.Resolution, 0, 'f', 3));
    m_pTileLabel->setText(QString::number(m_task.TotleTileCount));
    m_pSizeLabel->setText(KVRTreeWidgetTool::SizeToTextEx(m_task.TotleTileSize, false));
}

// Makes deep copies under the model's mutex, so that the tile grid can be read later without the
// lock while the model may go on changing its images. Null images are left out, and IsTaskUsable
// then refuses the task for the missing level.
QMap<int, QImage> KVRDownloadProgressDialog::CopyLevelImages(const QMap<int, QImage*>& levelImageMap) const
{
    QMap<int, QImage> images;
    QMutexLocker lock(&m_pModel->LevelImageMutex());
    for (auto it = levelImageMap.cbegin(); it != levelImageMap.cend(); ++it)
        if (it.value())
            images.insert(it.key(), it.value()->copy());
    return images;
}

// LevelList and RangeBoundsList run in parallel: entry i of one belongs to entry i of the other.
// DistributeTiles turns pixels into tiles by the range's minimum, so each image must be exactly as
// large as its range.
bool KVRDownloadProgressDialog::IsTaskUsable(const QMap<int, QImage>& levelImages) const
{
    const DownloadParameter& task = m_task;
    if (task.MaxThreadCount < 1 || task.MaxThreadCount > kMaxThreads || task.LevelList.isEmpty() ||
        task.RangeBoundsList.size() != task.LevelList.size() || task.PointCount == 0)
        return false;
    quint64 tiles = 0;
    for (int i = 0; i < task.LevelList.size(); ++i) {
        const int level = task.LevelList[i];
        const KVRDownloadRangeBounds& range = task.RangeBoundsList[i];
        const auto image = levelImages.constFind(level);
        if (level < 0 || level > kMaxLevel || image == levelImages.cend() ||
            image->width() != KVRDownloadTileModel::RangeColumns(range) ||
            image->height() != KVRDownloadTileModel::RangeRows(range))
            return false;
        // Ranges of 3 by 2 and 5 by 4 tiles give 6 + 20 = 26, which has to equal the stored total,
        // because UpdateDownloadResult counts up to that total.
        tiles += quint64(KVRDownloadTileModel::RangeColumns(range) * KVRDownloadTileModel::RangeRows(range));
    }
    return tiles == task.TotleTileCount;
}

// Needs the lists already dealt out, since each saved row is matched against a thread's first
// tile. Its index must lie between 0 and the list size minus 1. Having no rows at all is accepted.
bool KVRDownloadProgressDialog::IsProgressUsable() const
{
    for (const ThreadProgressParameter& progress : m_threadProgress) {
        bool matched = false;
        for (const KVRDownloadTileThread* thread : m_tileThreads)
            matched = matched || (IsListOf(progress, thread) && progress.nProgressIndex >= 0 &&
                                  progress.nProgressIndex < thread->GetTileList().size());
        if (!matched)
            return false;
    }
    return true;
}

void KVRDownloadProgressDialog::RefuseTask()
{
    KVRPrompt::Information(this, QStringLiteral("提示"), QStringLiteral("下载任务文件已损坏，无法继续下载！"));
    // Stopped before close(), because BeforeClose asks for confirmation while tile threads or a
    // running worker remain.
    KVRDownloadTileModel::StopAndDeleteThreads(m_tileThreads);
    StopWorkerThread();
    close();
}

void KVRDownloadProgressDialog::SlotSaveDownloadTaskFinished(QMap<int, QImage*> levelImageMap)
{
    m_nFailedCount = 0;
    // Counts from 1: it is the number of the result expected next, not of those received.
    m_nResultCounter = 1;
    const QMap<int, QImage> images = CopyLevelImages(levelImageMap);
    if (!IsTaskUsable(images)) {
        RefuseTask();
        return;
    }
    CreateDownloadThreads();
    DistributeTiles(images);
    StartDownloadThreads();
}

// Resumes a stored task. The lists are rebuilt by the same dealing as for a new one, so with the
// same ranges and thread count they begin with the same tiles, and each saved row finds its thread
// again.
void KVRDownloadProgressDialog::SlotReadDownloadTaskFinished(DownloadParameter stuDownloadParameter,
                                                             QMap<int, QImage*> levelImageMap,
                                                             QList<ThreadProgressParameter> threadProgressList)
{
    m_nFailedCount = 0;
    m_nResultCounter = 1;
    SetTask(stuDownloadParameter);
    m_threadProgress = threadProgressList;
    ShowMapSource();
    ShowDownloadLevels();
    ShowTaskSummary();

    const QMap<int, QImage> images = CopyLevelImages(levelImageMap);
    if (!IsTaskUsable(images)) {
        RefuseTask();
        return;
    }
    CreateDownloadThreads();
    DistributeTiles(images);
    if (!IsProgressUsable()) {
        RefuseTask();
        return;
    }
    for (const ThreadProgressParameter& progress : m_threadProgress) {
        for (KVRDownloadTileThread* thread : m_tileThreads)
            if (IsListOf(progress, thread))
                thread->SetStartIndex(progress.nProgressIndex);
        // With saved indexes 3 and 5 the counter becomes 1 + 3 + 5 = 9: eight results are behind
        // and the ninth comes next.
        m_nResultCounter += progress.nProgressIndex;
    }
    StartDownloadThreads();
}

void KVRDownloadProgressDialog::CreateDownloadThreads()
{
    KVRDownloadTileModel::StopAndDeleteThreads(m_tileThreads);
    for (int i = 0; i < m_task.MaxThreadCount; ++i) {
        auto* thread = new KVRDownloadTileThread;
        thread->SetDownloadParameter(m_task);
        connect(thread, &KVRDownloadTileThread::SignalDownloadResult, this,
                &KVRDownloadProgressDialog::UpdateDownloadResult);
        m_tileThreads.append(thread);
    }
}

// Deals the tiles out one at a time in turn, row by row, and the cursor carries on across levels.
// With 4 threads and a single image of 3 by 2, threads 0 and 1 get two tiles, threads 2 and 3 one.
// Tiles that need no fetching are dealt too, because the count in UpdateDownloadResult runs to the
// total of all tiles.
void KVRDownloadProgressDialog::DistributeTiles(const QMap<int, QImage>& levelImages)
{
    if (m_tileThreads.isEmpty())
        return;
    const QRgb black = QColor(Qt::black).rgb();
    const QRgb green = QColor(Qt::green).rgb();
    const QRgb red = QColor(Qt::red).rgb();
    int cursor = 0;
    for (int i = 0; i < m_task.LevelList.size() && i < m_task.RangeBoundsList.size(); ++i) {
        const int level = m_task.LevelList[i];
        const KVRDownloadRangeBounds& range = m_task.RangeBoundsList[i];
        const QImage image = levelImages.value(level);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (cursor >= m_tileThreads.size())
                    cursor = 0;
                // White and any other colour: fetched, not cut.
                KVRTileDownloadResult tile;
                tile.nRow = range.nMinRow + y;
                tile.nCol = range.nMinCol + x;
                tile.nImageX = x;
                tile.nImageY = y;
                tile.nLevel = level;
                tile.bStrictTailor = false;
                tile.bNeedDownload = true;
                tile.bSuccess = false;
                // Alpha is forced to opaque because QColor::rgb() gives opaque values; a pixel
                // with another alpha would otherwise match none of the three colours.
                const QRgb pixel = image.pixel(x, y) | 0xFF000000u;
                if (pixel == black || pixel == green) {
                    tile.bNeedDownload = false;
                    tile.bSuccess = true;
                } else if (pixel == red) {
                    // Red is decided by geometry: relation 0 skips the tile, 1 and 3 fetch it and
                    // cut it if the task asks for strict cutting, and any other value fetches it
                    // uncut.
                    const int relation = KVRDownloadTileModel::ClassifyTileAgainstPolygon(
                        level, tile.nCol, tile.nRow, m_task.Points, m_task.PointCount);
                    if (relation == 0) {
                        tile.bNeedDownload = false;
                        tile.bSuccess = true;
                    } else if (relation == 1 || relation == 3) {
                        tile.bStrictTailor = m_task.StrictTailor;
                    }
                }
                m_tileThreads[cursor]->AppendTile(tile);
                ++cursor;
            }
        }
    }
}

void KVRDownloadProgressDialog::StartDownloadThreads()
{
    m_pProgressBar->SetCountRange(QStringLiteral("下载进度"), int(m_task.TotleTileCount));
    for (KVRDownloadTileThread* thread : m_tileThreads)
        thread->start();
}

// Takes one tile result at a time, stores it through the model and moves the bar. The result whose
// number equals the total ends the pass: without failures the export follows, otherwise the user
// chooses between fetching again and exporting what there is.
void KVRDownloadProgressDialog::UpdateDownloadResult(TileDownloadResult stuDownloadResult)
{
    static QRecursiveMutex s_mutex;
    QMutexLocker lock(&s_mutex);
    // Results still queued when the download was cancelled have nowhere to go.
    if (!m_pWorkerThread)
        return;
    if (!stuDownloadResult.bSuccess)
        ++m_nFailedCount;

    // The sending thread's first tile and the index it has reached go along with the result, in
    // the form by which IsListOf finds the list again on resuming.
    KVRTileDownloadResult result = stuDownloadResult;
    const QObject* from = sender();
    for (const KVRDownloadTileThread* thread : m_tileThreads) {
        if (thread != from || thread->GetTileList().isEmpty())
            continue;
        const KVRTileDownloadResult& first = thread->GetTileList().first();
        result.progress.nRow = first.nRow;
        result.progress.nCol = first.nCol;
        result.progress.nLevel = first.nLevel;
        result.progress.nProgressIndex = stuDownloadResult.nIndex;
    }
    const qint64 total = qint64(m_task.TotleTileCount);
    // The flag marks the last result: with 26 tiles it is false for numbers 1 to 25 and true for
    // 26.
    emit SignalSaveTileData(result, m_nResultCounter == total);
    m_pProgressBar->setValue(int(m_nResultCounter));
    if (m_nResultCounter < total) {
        ++m_nResultCounter;
        return;
    }

    if (m_nFailedCount <= 0) {
        ExportDownloadResult();
        return;
    }
    const bool again = AskWithButtons(
        this, QStringLiteral("本次下载共有%1张瓦片下载失败，是否重新下载失败的瓦片？").arg(m_nFailedCount),
        QMessageBox::Yes, QStringLiteral("重新下载"), QMessageBox::No, QStringLiteral("继续导出"));
    if (!again) {
        ExportDownloadResult();
        return;
    }
    // Taken on the model's thread behind the commit of this pass's last result.
    QMap<int, QImage> images;
    // Capturing images by reference works because the call blocks until the lambda is done. It
    // needs the worker's event loop running and would deadlock if the model lived on this thread.
    QMetaObject::invokeMethod(
        m_pModel, [&images, this] { images = CopyLevelImages(m_pModel->GetLevelImages()); },
        Qt::BlockingQueuedConnection);
    // Queued ahead of the new threads' results, so the model handles the reopening before it saves
    // the first of them.
    emit SignalReopenCacheFilePath(m_task);
    m_nFailedCount = 0;
    m_nResultCounter = 1;
    // The whole grid is dealt out again, and the colours in the copied images decide what is
    // fetched; hence the counter restarts at 1 against the same total.
    CreateDownloadThreads();
    DistributeTiles(images);
    StartDownloadThreads();
}

void KVRDownloadProgressDialog::ExportDownloadResult()
{
    // The threads go first, as they were given the points that are freed next. The null pointer
    // then keeps the destructor from freeing them twice.
    KVRDownloadTileModel::StopAndDeleteThreads(m_tileThreads);
    delete[] m_task.Points;
    m_task.Points = nullptr;
    if (m_task.DownloadOutputFormat != 0)
        m_pProgressBar->SetCountRange(QStringLiteral("导出进度"), int(m_task.TotleTileCount));
    else
        m_pProgressBar->SetFinished(QStringLiteral("正在导出Mbtiles文件，请稍后"));
    if (!m_pWorkerThread || !m_pWorkerThread->isRunning())
        return;
    KVRExportParameter parameter;
    parameter.DownloadOutputFormat = m_task.DownloadOutputFormat;
    parameter.LevelList = m_task.LevelList;
    parameter.RangeBoundsList = m_task.RangeBoundsList;
    parameter.SavePath = m_task.SavePath;
    parameter.TaskName = m_task.TaskName;
    parameter.DownloadCompressionOption = m_task.DownloadCompressionOption;
    parameter.TiffBlock = m_task.TiffBlock;
    parameter.DeleteCache = m_task.DeleteCache;
    parameter.TotleTileCount = m_task.TotleTileCount;
    emit SignalExport(parameter);
}

// Reaching the total ends the export. If the cache is to be deleted the worker must stay alive, as
// the model still has to report that through UpdateDeleteProgress, which then finishes the run.
void KVRDownloadProgressDialog::UpdateExportProgress(int nProgress)
{
    m_pProgressBar->setValue(nProgress);
    if (quint64(nProgress) != m_task.TotleTileCount)
        return;
    if (m_task.DeleteCache) {
        m_pProgressBar->SetFinished(QStringLiteral("正在删除缓存，请稍后"));
        return;
    }
    KVRDownloadTileModel::StopThread(m_pWorkerThread, true);
    OpenResultFolder();
}

void KVRDownloadProgressDialog::UpdateDeleteProgress(int nProgress)
{
    m_pProgressBar->setValue(nProgress);
    if (quint64(nProgress) != m_task.TotleTileCount)
        return;
    // Stopped before OpenResultFolder closes the dialog, so that BeforeClose finds no running
    // worker to ask about.
    KVRDownloadTileModel::StopThread(m_pWorkerThread, true);
    OpenResultFolder();
}

void KVRDownloadProgressDialog::OpenResultFolder()
{
    // No separator is inserted, so SavePath has to end with one: D:/maps/ and job give
    // D:/maps/job.
    QDesktopServices::openUrl(QUrl::fromLocalFile(m_task.SavePath + m_task.TaskName));
    close();
}

void KVRDownloadProgressDialog::PauseResumeThread()
{
    const bool pause = m_pPauseButton->text() == QString::fromUtf8(kPause);
    m_pPauseButton->setText(QString::fromUtf8(pause ? kResume : kPause));
    KVRDownloadTileModel::PauseResumeThreads(m_tileThreads, pause);
}

// Tile threads in the list mean a download; a running worker without them means the model is
// creating, reading or exporting. Returning false keeps the dialog open, and with neither present
// it closes without a question.
bool KVRDownloadProgressDialog::BeforeClose()
{
    if (!m_tileThreads.isEmpty()) {
        if (!AskWithButtons(this, QStringLiteral("当前正在下载数据，确定退出？"), QMessageBox::Ok,
                            QStringLiteral("继续退出"), QMessageBox::Cancel, QStringLiteral("稍后退出")))
            return false;
        m_pProgressBar->SetFinished(QStringLiteral("正在取消下载，请稍后。。。"));
        // The commit is queued first, then the fetching stops, and StopWorkerThread queues its
        // quit behind the commit, which therefore still runs before the thread ends.
        emit SignalStopAndCommitCurData();
        KVRDownloadTileModel::StopAndDeleteThreads(m_tileThreads);
        StopWorkerThread();
    } else if (m_pWorkerThread && m_pWorkerThread->isRunning()) {
        if (!AskWithButtons(this, QStringLiteral("当前正在导出数据，确定退出？"), QMessageBox::Ok,
                            QStringLiteral("继续退出"), QMessageBox::Cancel, QStringLiteral("稍后退出")))
            return false;
        m_pProgressBar->SetFinished(QStringLiteral("正在取消导出，请稍后。。。"));
        // Called directly from this thread, since a queued call would wait until the export it is
        // meant to stop had finished.
        m_pModel->Stop();
        StopWorkerThread();
    }
    return true;
}

} // namespace KVR
