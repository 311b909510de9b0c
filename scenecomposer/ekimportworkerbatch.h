// RunImportWorkers: one batch of import workers, started together and waited for.
#pragma once

#include <memory>
#include <vector>

#include "ekthread.h"

namespace EKC {

class EKRasterImporter;

// Sets the importer's pending counter to the workers' number, starts them in order, waits until
// the counter is 0 and joins every thread, so that their records may be read and the workers
// deleted afterwards. A worker whose thread cannot start is counted off at once.
void RunImportWorkers(EKRasterImporter& importer, const std::vector<EKThread*>& workers);

template <class T>
void RunImportWorkers(EKRasterImporter& importer, const std::vector<std::unique_ptr<T>>& workers)
{
    std::vector<EKThread*> threads;
    threads.reserve(workers.size());
    for (const auto& worker : workers)
        threads.push_back(worker.get());
    RunImportWorkers(importer, threads);
}

} // namespace EKC
