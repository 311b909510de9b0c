// The download manager's control of its tile threads and of the model's worker thread.
#include "model/kvrdownloadtilemodel.h"

#include "thread/kvrdownloadtilethread.h"

namespace KVR {

void KVRDownloadTileModel::PauseResumeThreads(const QList<KVRDownloadTileThread*>& threads, bool bPause)
{
    for (KVRDownloadTileThread* thread : threads) {
        if (!thread || !thread->isRunning())
            continue;
        if (bPause)
            thread->Pause();
        else
            thread->Resume();
    }
}

void KVRDownloadTileModel::StopThread(QThread*& pThread, bool bDelete)
{
    if (!pThread || !pThread->isRunning())
        return;
    pThread->quit();
    pThread->wait();
    if (bDelete) {
        delete pThread;
        pThread = nullptr;
    }
}

void KVRDownloadTileModel::StopAndDeleteThreads(QList<KVRDownloadTileThread*>& threads)
{
    for (KVRDownloadTileThread* thread : threads) {
        if (!thread)
            continue;
        if (thread->isRunning()) {
            // A paused thread would never reach its interruption test.
            if (thread->IsPaused())
                thread->Resume();
            thread->requestInterruption();
            thread->quit();
            thread->wait();
        }
        delete thread;
    }
    threads.clear();
}

} // namespace KVR
