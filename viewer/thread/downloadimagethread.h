// DownLoadImageThread: a worker of the quick terrain download.
#pragma once

#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>

#include "thread/tilefetchcontext.h"

namespace KVR {

// Fetches its dealt tile keys ("<row>_<col>", quadtree rows from the south) into the task
// folder, skipping tiles already there. Configured before start; the owner reads the counters
// and sets the stop flag while it runs (checked between tiles).
class DownLoadImageThread : public QThread
{
    Q_OBJECT

public:
    explicit DownLoadImageThread(QObject* parent = nullptr);

    std::atomic<bool> m_bStop{false};
    QStringList m_lstTileKeys;
    TileFetchContext m_fetchContext;
    int m_nSourceType = 0; // 0 terrain
    int m_nLevel = 10;
    std::atomic<int> m_nDoneCount{0};   // handled, failed and empty tiles included
    std::atomic<int> m_nFailedCount{0};
    QString m_strSavePath;
    QString m_strGeServerUrl;

signals:
    void SignalDownLoadErrorInfo(QString strMessage);

protected:
    void run() override;
};

} // namespace KVR
