#include "ekimportworkerbatch.h"

#include "ekrasterimporter.h"

namespace EKC {

namespace {

// Pacing of the wait; the joins, not the counter, guarantee that every thread has ended.
const uint64_t kPollNanoseconds = 2000000;

} // namespace

void RunImportWorkers(EKRasterImporter& importer, const std::vector<EKThread*>& workers)
{
    importer.SetPendingThreads(int(workers.size()));
    for (EKThread* pWorker : workers)
        if (!pWorker->start(0))
            importer.ThreadSendFinishMsg();
    while (importer.GetPendingThreads() > 0)
        EKThread::sleep(kPollNanoseconds);
    for (EKThread* pWorker : workers)
        pWorker->join();
}

} // namespace EKC
