#pragma once

#include <QImage>
#include <QList>
#include <QMap>

#include "dialog/kvrbasedialog.h"
#include "model/kvrdownloadparameter.h"

class QThread;

namespace KVR {

class KVRDownloadTileModel;
class KVRDownloadTileThread;
class KVRLabel;
class KVRProgressBar;
class KVRPushButton;

// The download manager: runs one managed download task from its start to its output files. Owns
// the task model on a worker thread of its own and the tile threads of the current pass, hands
// the tiles out, forwards every result to the model, offers a further pass over failed tiles,
// then has the model export the task and opens the task folder.
class KVRDownloadProgressDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    explicit KVRDownloadProgressDialog(QWidget* parent);
    // Stops what still runs, then deletes the model and a polygon still held.
    ~KVRDownloadProgressDialog() override;

    // Takes the task of a new download (and the ownership of its Points) and shows its summary.
    void SetDownloadParameter(const DownloadParameter& stuDownloadParameter);
    // Has the model create the task file, then downloads it.
    void CreateDownloadTask();
    // Has the model read a task file (".zdt"), then continues its download.
    void ReadDownloadTask(const QString& strTaskFile);
    bool BeforeClose() override;

signals:
    void SignalExport(ExportParameter stuExportParameter);
    void SignalSaveDownloadTask(DownloadParameter stuDownloadParameter);
    void SignalSaveTileData(TileDownloadResult stuTileDownloadResult, bool bImmediatelyCommit);
    void SignalStopAndCommitCurData();
    void SignalReadDownloadTask(QString strTaskFile);
    void SignalReopenCacheFilePath(DownloadParameter stuDownloadParameter);

public slots:
    void UpdateDownloadResult(TileDownloadResult stuDownloadResult);
    void UpdateExportProgress(int nProgress);
    void UpdateDeleteProgress(int nProgress);
    void PauseResumeThread();

private:
    void SlotSaveDownloadTaskFinished(QMap<int, QImage*> levelImageMap);
    void SlotReadDownloadTaskFinished(DownloadParameter stuDownloadParameter, QMap<int, QImage*> levelImageMap,
                                      QList<ThreadProgressParameter> threadProgressList);

    void ShowMapSource();
    void ShowDownloadLevels();
    void ShowTaskSummary();
    void CreateDownloadThreads();
    void DistributeTiles(const QMap<int, QImage>& levelImages);
    void StartDownloadThreads();
    void ExportDownloadResult();
    void OpenResultFolder();

    // Starts the worker thread; false when it does not run.
    bool StartWorkerThread();
    // Quits the worker's event loop behind the model's queued work, waits and deletes it.
    void StopWorkerThread();
    // Copies of the model's result images, taken under its image lock.
    QMap<int, QImage> CopyLevelImages(const QMap<int, QImage*>& levelImageMap) const;
    // Whether the task and its result images can be downloaded as stored.
    bool IsTaskUsable(const QMap<int, QImage>& levelImages) const;
    // Whether every stored progress row names a thread's first tile and a position in its list.
    bool IsProgressUsable() const;
    // Tells the user the task file cannot be continued, stops the worker and closes.
    void RefuseTask();
    void StartPass(const QMap<int, QImage>& levelImages);
    void SetTask(const DownloadParameter& stuDownloadParameter);

    DownloadParameter m_task;
    KVRLabel* m_pSourceLabel;
    KVRLabel* m_pLevelLabel;
    KVRLabel* m_pResolutionLabel;
    KVRLabel* m_pTileLabel;
    KVRLabel* m_pSizeLabel;
    KVRProgressBar* m_pProgressBar;
    KVRPushButton* m_pPauseButton;
    KVRPushButton* m_pCancelButton;
    QThread* m_pWorkerThread;
    qint64 m_nResultCounter = 1;
    qint64 m_nFailedCount = 0;
    KVRDownloadTileModel* m_pModel;
    QList<KVRDownloadTileThread*> m_tileThreads;
    QList<ThreadProgressParameter> m_threadProgress;
};

} // namespace KVR
