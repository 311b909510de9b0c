// EKPageLODLoader: worker threads that read page-LOD node files off the GUI thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

#include "ekstring.h"

namespace EKC {

class EKFeaturePageLOD;
class EKFeaturePageLODNode;

// One node to read: the model's key, the model itself (the fresh node reads through it: its
// projection, origin and layer), the node waiting for it (a key only: workers never touch it),
// its file and the compact file to search when the file is missing.
struct EKPageLODJob
{
    uint64_t model = 0;
    EKFeaturePageLOD* pageLOD = nullptr;
    const EKFeaturePageLODNode* target = nullptr;
    EKString path;
    EKString compactPath;
    // Smaller goes first (the eye distance).
    double priority = 0.0;
};

// A node read on a worker into a fresh object, for the GUI thread to move into the target.
struct EKPageLODResult
{
    uint64_t model = 0;
    const EKFeaturePageLODNode* target = nullptr;
    std::unique_ptr<EKFeaturePageLODNode> node;
};

// Workers take the job of least priority value. Every member is thread-safe; results of a
// forgotten model are dropped, also when they were running.
class EKPageLODLoader
{
public:
    explicit EKPageLODLoader(int workers = 2);
    ~EKPageLODLoader();
    EKPageLODLoader(const EKPageLODLoader&) = delete;
    EKPageLODLoader& operator=(const EKPageLODLoader&) = delete;

    // Queues the job, or refreshes the priority of the same target's queued job.
    void Request(const EKPageLODJob& job);
    // Drops the model's queued jobs and every later result of it, and returns once the model's
    // running reads have ended, so the model and its layer may go. Not from a worker.
    void Forget(uint64_t model);
    // Moves out the oldest result of a model still wanted; false when none waits.
    bool TakeResult(EKPageLODResult& result);
    bool HasResults() const;
    // Nothing queued, running or waiting.
    bool IsIdle() const;

private:
    void WorkerMain();

    mutable std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::condition_variable m_Ended;
    // Reads under way per model.
    std::unordered_map<uint64_t, int> m_RunningOf;
    std::unordered_map<const EKFeaturePageLODNode*, EKPageLODJob> m_Queue;
    std::deque<EKPageLODResult> m_Done;
    std::set<uint64_t> m_Forgotten;
    int m_nRunning = 0;
    bool m_bStop = false;
    std::vector<std::thread> m_Workers;
};

} // namespace EKC
