/*
 * Reads model files on worker threads and fills the waiting models on the GUI thread. Request puts
 * a job in m_Queue, WorkerMain carries it through m_Running to m_Done, and DrainResults passes it
 * to Apply, which checks that the read is still wanted before it changes a model. m_Mutex guards
 * these three containers, the job counter and the stop and hold flags. m_Failed stays outside the
 * lock because the workers do not touch it.
 */
#include "ekmodelfileloader.h"

#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekfeaturelayer.h"
#include "ekfeaturerenderer.h"
#include "ekfile.h"
#include "ekgeomodel.h"
#include "ekmaterial.h"
#include "eksimplemesh.h"

namespace EKC {

namespace {

// Gives null for a null geometry as well as for one of another kind.
EKGeoModel* AsModel(EKGeometry* geometry)
{
    return dynamic_cast<EKGeoModel*>(geometry);
}

// The renderer that draws the feature now: its layer's, or its own for features of no layer.
EKFeatureRenderer* RendererOf(EKFeature* feature, EKLayer* layer)
{
    // A layer that is no feature layer yields null, and Apply then discards the read.
    if (layer) {
        auto* features = dynamic_cast<EKFeatureLayer*>(layer);
        return features ? features->FindRenderer(feature) : nullptr;
    }
    auto* renderer = feature->GetRenderer();
    return renderer && renderer->IsFeatureRenderer() ? static_cast<EKFeatureRenderer*>(renderer) : nullptr;
}

// Gives the model copies of the loaded meshes and materials.
void CopyInto(const EKGeoModel& loaded, EKGeoModel& model)
{
    for (int i = 0; i < loaded.GetMeshArray().GetSize(); ++i)
        if (const EKSimpleMesh* mesh = loaded.GetMeshArray()[i])
            model.GetMeshArray().Add(new EKSimpleMesh(*mesh));
    // A null material keeps its slot, so the materials after it keep their positions; null meshes
    // are skipped above.
    for (int i = 0; i < loaded.GetMaterialArray().GetSize(); ++i) {
        const EKMaterial* material = loaded.GetMaterialArray()[i];
        model.GetMaterialArray().Add(material ? new EKMaterial(*material) : nullptr);
    }
}

// Moves them: the loaded model keeps empty arrays.
void MoveInto(EKGeoModel& loaded, EKGeoModel& model)
{
    for (int i = 0; i < loaded.GetMeshArray().GetSize(); ++i)
        model.GetMeshArray().Add(loaded.GetMeshArray()[i]);
    for (int i = 0; i < loaded.GetMaterialArray().GetSize(); ++i)
        model.GetMaterialArray().Add(loaded.GetMaterialArray()[i]);
    // Emptied only after the pointers are handed over, so the loaded model no longer lists objects
    // that now belong to the target.
    loaded.GetMeshArray().RemoveAll();
    loaded.GetMaterialArray().RemoveAll();
}

// The flag makes NeedsFile false, so a file that gave no meshes is not read again.
void MarkLoaded(EKGeoModel& model)
{
    model.SetBBox(model.ComputeVertexBox());
    model.ComputeGeoBBox();
    model.SetAsynLoaded(true);
}

} // namespace

// The threads start in the constructor body, when the mutex, the queue and the flags they use
// already exist. With zero workers jobs stay queued.
EKModelFileLoader::EKModelFileLoader(int workers)
{
    for (int i = 0; i < workers; ++i)
        m_Workers.emplace_back(&EKModelFileLoader::WorkerMain, this);
}

EKModelFileLoader::~EKModelFileLoader()
{
    {
        // The flags change under the mutex, so a worker between testing its wait condition and
        // falling asleep cannot miss the signal. Clearing the hold is not enough by itself:
        // m_bStop also makes held workers skip their read.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_bStop = true;
        m_bHeld = false;
    }
    m_Wake.notify_all();
    for (std::thread& worker : m_Workers)
        worker.join();
    // After the joins m_Running is empty, since a worker puts its job in m_Done before it leaves.
    // Queue and results therefore hold every reference still to be dropped.
    std::vector<Job> jobs(m_Queue.begin(), m_Queue.end());
    for (Result& result : m_Done)
        jobs.push_back(result.job);
    m_Queue.clear();
    m_Done.clear();
    Release(jobs);
}

bool EKModelFileLoader::NeedsFile(const EKGeometry* geometry)
{
    const auto* model = dynamic_cast<const EKGeoModel*>(geometry);
    return model && !model->IsAsynLoaded() && !model->GetFilePath().IsEmpty() && model->GetMeshArray().GetSize() == 0;
}

// The caller holds m_Mutex. Dropped jobs do not count, so a feature that returns after Forget can
// be queued again while its old read is still running. A new path on the same geometry counts as a
// new job.
bool EKModelFileLoader::IsPending(const EKGeometry* geometry, const EKString& path) const
{
    const auto same = [&](const Job& job) { return job.geometry == geometry && job.path == path; };
    for (const Job& job : m_Queue)
        if (same(job))
            return true;
    for (const auto& running : m_Running)
        if (!running.second.second && same(running.second.first))
            return true;
    for (const Result& result : m_Done)
        if (!result.dropped && same(result.job))
            return true;
    return false;
}

void EKModelFileLoader::Request(EKFeatureRenderer* renderer)
{
    EKGeometry* geometry = renderer ? renderer->GetGeometry() : nullptr;
    if (!NeedsFile(geometry))
        return;
    EKFeature* feature = renderer->GetFeature();
    const EKString& path = static_cast<const EKGeoModel*>(geometry)->GetFilePath();
    auto failed = m_Failed.find(feature);
    if (failed != m_Failed.end()) {
        // The same path stays refused; another path clears the failure and is tried.
        if (failed->second.second == path)
            return;
        m_Failed.erase(failed);
    }
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (IsPending(geometry, path))
            return;
        Job job;
        job.id = m_nNextId++;
        job.feature = feature;
        job.layer = renderer->GetLayer();
        job.geometry = geometry;
        job.path = path;
        // Taken before the lock is released, so no worker can hold a job without its reference.
        feature->AddRef();
        m_Queue.push_back(job);
    }
    // Held workers wait on the same signal.
    m_Wake.notify_all();
}

void EKModelFileLoader::WorkerMain()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;) {
        m_Wake.wait(lock, [this] { return m_bStop || !m_Queue.empty(); });
        if (m_bStop)
            return;
        Job job = m_Queue.front();
        m_Queue.pop_front();
        // Entered under the same lock as the removal from the queue, so IsIdle and Forget cannot
        // catch the job in neither container.
        m_Running[job.id] = {job, false};
        ++m_nHeld;
        m_Wake.wait(lock, [this] { return m_bStop || !m_bHeld; });
        --m_nHeld;
        // Copied while locked, because the read below runs without the mutex.
        const bool stop = m_bStop;
        lock.unlock();

        Result result;
        result.model = std::make_unique<EKGeoModel>();
        // A null model tells Apply that the read failed.
        if (stop || !result.model->LoadDirectly(job.path))
            result.model.reset();

        lock.lock();
        // The entry is still there, as only this worker erases it, but Forget may have set its
        // drop flag during the read.
        auto running = m_Running.find(job.id);
        result.dropped = running->second.second;
        result.job = job;
        m_Running.erase(running);
        // The feature's reference goes on the GUI thread, also for a dropped read.
        m_Done.push_back(std::move(result));
    }
}

bool EKModelFileLoader::DrainResults()
{
    std::deque<Result> done;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Swapping keeps the lock short, so workers can deliver while the models are filled.
        done.swap(m_Done);
    }
    bool changed = false;
    std::vector<Job> jobs;
    for (Result& result : done) {
        // Dropped results must not reach Apply, which uses the job's layer. Apply stands before
        // the || so that it runs even after an earlier result changed something.
        if (!result.dropped)
            changed = Apply(result) || changed;
        jobs.push_back(result.job);
    }
    Release(jobs);
    return changed;
}

bool EKModelFileLoader::Apply(Result& result)
{
    const Job& job = result.job;
    EKFeatureRenderer* renderer = RendererOf(job.feature, job.layer);
    if (!renderer)
        return false;
    // The models the read may fill: the feature's own and the renderer's copy.
    EKGeoModel* targets[2] = {AsModel(job.feature->GetGeometry()), AsModel(renderer->GetGeometry())};
    // With one shared model a single entry remains, otherwise it would be filled twice.
    if (targets[1] == targets[0])
        targets[1] = nullptr;
    bool wanted = false;
    // Keeps only models still waiting for this very path. The read counts as wanted when the
    // geometry it was queued for is among them; otherwise it is discarded.
    for (EKGeoModel*& model : targets) {
        if (model && (!NeedsFile(model) || model->GetFilePath() != job.path))
            model = nullptr;
        wanted = wanted || (model && model == job.geometry);
    }
    if (!wanted)
        return false;
    // Recorded only for a wanted read, so an outdated failure does not block the current path.
    if (!result.model) {
        m_Failed[job.feature] = {job.layer, job.path};
        return false;
    }
    // The copy comes first, because the move empties the loaded arrays.
    if (targets[1])
        CopyInto(*result.model, *targets[1]);
    if (targets[0])
        MoveInto(*result.model, *targets[0]);
    for (EKGeoModel* model : targets)
        if (model)
            MarkLoaded(*model);
    job.feature->SetNeedRebuildRenderer(true);
    renderer->SetNeedRebuildRenderer(true);
    return true;
}

// Called without m_Mutex held, so whatever a last DecRef sets off does not run under the lock.
void EKModelFileLoader::Release(std::vector<Job>& jobs)
{
    for (Job& job : jobs)
        job.feature->DecRef();
    jobs.clear();
}

void EKModelFileLoader::Forget(EKLayer* layer)
{
    std::vector<Job> jobs;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (auto it = m_Queue.begin(); it != m_Queue.end();) {
            if (it->layer == layer) {
                jobs.push_back(*it);
                it = m_Queue.erase(it);
            } else {
                ++it;
            }
        }
        // A running job is only flagged, since its worker still looks up the entry; its reference
        // goes with a later DrainResults.
        for (auto& running : m_Running)
            if (running.second.first.layer == layer)
                running.second.second = true;
        for (Result& result : m_Done)
            if (result.job.layer == layer)
                result.dropped = true;
    }
    Release(jobs);
    for (auto it = m_Failed.begin(); it != m_Failed.end();)
        it = it->second.first == layer ? m_Failed.erase(it) : std::next(it);
}

void EKModelFileLoader::ForgetFeatures(const EKFeatureArray& features)
{
    for (int i = 0; i < features.GetSize(); ++i)
        m_Failed.erase(features[i]);
}

// Dropped results count too, as they still hold references that DrainResults must release.
bool EKModelFileLoader::HasResults() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return !m_Done.empty();
}

bool EKModelFileLoader::IsIdle() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Queue.empty() && m_Running.empty() && m_Done.empty();
}

void EKModelFileLoader::SetHeld(bool held)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_bHeld = held;
    }
    m_Wake.notify_all();
}

int EKModelFileLoader::GetHeldCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_nHeld;
}

} // namespace EKC
