// EKModelFileLoader: reads the files of models that only name a file, off the GUI thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "ekstring.h"

namespace EKC {

class EKFeature;
class EKFeatureArray;
class EKFeatureRenderer;
class EKGeoModel;
class EKGeometry;
class EKLayer;

// A model geometry with a file path, no meshes and IsAsynLoaded false is read on a worker into a
// private EKGeoModel (EKGeoModel::Load); the GUI thread then moves the meshes and materials into
// the feature's model (and clones them into the renderer's geometry copy when it names the same
// file), marks it loaded and the feature for rebuilding. A result is dropped when the geometry it
// was read for is no longer the feature's or its renderer's, names another file, or the feature
// left its layer. A failed read is not tried again until the path changes. Each job holds a
// reference on its feature, taken and dropped on the GUI thread only. Every member is for the
// GUI thread, except HasResults and IsIdle, which any thread may call.
class EKModelFileLoader
{
public:
    explicit EKModelFileLoader(int workers = 2);
    ~EKModelFileLoader();
    EKModelFileLoader(const EKModelFileLoader&) = delete;
    EKModelFileLoader& operator=(const EKModelFileLoader&) = delete;

    // True when the geometry is a model that names a file and waits for its meshes.
    static bool NeedsFile(const EKGeometry* geometry);
    // Queues a read of the renderer's drawn geometry when NeedsFile and it is neither queued,
    // running, waiting nor failed before with that path.
    void Request(EKFeatureRenderer* renderer);
    // Moves the finished reads into their models; true when a model changed.
    bool DrainResults();
    // The layer leaves: its queued jobs go and its running or finished ones are dropped.
    void Forget(EKLayer* layer);
    // The features leave their layer: failures remembered for them are forgotten.
    void ForgetFeatures(const EKFeatureArray& features);

    bool HasResults() const;
    // Nothing queued, running or waiting for the GUI thread.
    bool IsIdle() const;

    // Tests: while held, a worker that took a job waits before reading it.
    void SetHeld(bool held);
    // Jobs waiting so.
    int GetHeldCount() const;

private:
    struct Job
    {
        uint64_t id = 0;
        EKFeature* feature = nullptr;
        EKLayer* layer = nullptr;
        const EKGeometry* geometry = nullptr;
        EKString path;
    };
    struct Result
    {
        Job job;
        bool dropped = false;
        std::unique_ptr<EKGeoModel> model;
    };

    void WorkerMain();
    bool Apply(Result& result);
    void Release(std::vector<Job>& jobs);
    bool IsPending(const EKGeometry* geometry, const EKString& path) const;

    mutable std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::deque<Job> m_Queue;
    // Jobs a worker reads now, by id; a true value drops the read when it ends.
    std::map<uint64_t, std::pair<Job, bool>> m_Running;
    std::deque<Result> m_Done;
    uint64_t m_nNextId = 1;
    bool m_bHeld = false;
    int m_nHeld = 0;
    bool m_bStop = false;
    std::vector<std::thread> m_Workers;

    // GUI thread only: the path each feature failed with, and its layer.
    std::map<const EKFeature*, std::pair<EKLayer*, EKString>> m_Failed;
};

} // namespace EKC
