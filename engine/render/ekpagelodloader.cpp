/*
 * Reads node files on worker threads, with all shared state under one mutex. Request files a job
 * under its target node, a worker loads a fresh node with the lock released, and the result waits
 * in m_Done until TakeResult hands it out. Forget cuts a model out of each of these stages and has
 * to run before that model is destroyed, because running reads use it.
 */
#include "ekpagelodloader.h"

#include "ekfeaturepagelodnode.h"

namespace EKC {

EKPageLODLoader::EKPageLODLoader(int workers)
{
    for (int i = 0; i < workers; ++i)
        m_Workers.emplace_back(&EKPageLODLoader::WorkerMain, this);
}

EKPageLODLoader::~EKPageLODLoader()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_bStop = true;
        // Jobs not yet started are dropped, but a read under way is finished before join returns.
        m_Queue.clear();
    }
    m_Wake.notify_all();
    for (std::thread& worker : m_Workers)
        worker.join();
}

void EKPageLODLoader::Request(const EKPageLODJob& job)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        auto it = m_Queue.find(job.target);
        if (it != m_Queue.end())
        {
            // Only the priority changes; the path and model of the first request stay, and no
            // worker needs waking for a job already queued.
            it->second.priority = job.priority;
            return;
        }
        m_Queue.emplace(job.target, job);
    }
    m_Wake.notify_one();
}

void EKPageLODLoader::Forget(uint64_t model)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // The key is never taken out again, so a later model needs a new key or its results are
    // dropped.
    m_Forgotten.insert(model);
    for (auto it = m_Queue.begin(); it != m_Queue.end();)
        it = it->second.model == model ? m_Queue.erase(it) : std::next(it);
    // The wait gives up the mutex, which the workers need to finish. A model's entry is erased
    // when its count reaches zero, so absence means no read is running.
    m_Ended.wait(lock, [&] { return m_RunningOf.count(model) == 0; });
    for (auto it = m_Done.begin(); it != m_Done.end();)
        it = it->model == model ? m_Done.erase(it) : std::next(it);
}

bool EKPageLODLoader::TakeResult(EKPageLODResult& result)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Done.empty())
        return false;
    result = std::move(m_Done.front());
    m_Done.pop_front();
    return true;
}

bool EKPageLODLoader::HasResults() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return !m_Done.empty();
}

bool EKPageLODLoader::IsIdle() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Queue.empty() && m_nRunning == 0 && m_Done.empty();
}

void EKPageLODLoader::WorkerMain()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;)
    {
        m_Wake.wait(lock, [this] { return m_bStop || !m_Queue.empty(); });
        if (m_bStop)
            return;
        auto best = m_Queue.begin();
        for (auto it = m_Queue.begin(); it != m_Queue.end(); ++it)
            if (it->second.priority < best->second.priority)
                best = it;
        EKPageLODJob job = std::move(best->second);
        m_Queue.erase(best);
        ++m_nRunning;
        ++m_RunningOf[job.model];
        lock.unlock();

        EKPageLODResult result;
        result.model = job.model;
        result.target = job.target;
        result.node = std::make_unique<EKFeaturePageLODNode>();
        result.node->SetFeaturePageLOD(job.pageLOD);
        result.node->SetDataPath(job.path);
        result.node->SetCompactPath(job.compactPath);
        result.node->Load(true);

        lock.lock();
        if (!m_Forgotten.count(job.model))
            m_Done.push_back(std::move(result));
        else
        {
            // Dropped here, while the read still counts: its textures are the layer's.
            lock.unlock();
            result.node.reset();
            lock.lock();
        }
        --m_nRunning;
        if (--m_RunningOf[job.model] == 0)
        {
            m_RunningOf.erase(job.model);
            m_Ended.notify_all();
        }
    }
}

} // namespace EKC
