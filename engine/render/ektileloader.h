// EKTileLoader: worker threads that fetch globe tile imagery and terrain off the GUI thread.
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

#include "ekimagedata.h"
#include "ekrect.h"
#include "ekstring.h"

namespace EKC {

// One fetch: a tile of one source. A job names its source by path, kind and key, never by a
// pointer, so a layer may go while its jobs run.
struct EKTileJob
{
    enum Kind { IMAGE = 0, TERRAIN = 1, BASE = 2 };

    uint64_t tile = 0;
    int level = 0;
    int row = 0;
    int col = 0;
    int source = 0;
    Kind kind = IMAGE;
    EKString path;
    // Image pixels outside these bounds (degrees) become transparent.
    EKRect2d bounds;
    // Coarser levels first, then nearer to the view centre: smaller goes first.
    double priority = 0.0;
    // EKDeviceClock milliseconds when a frame last wanted the tile.
    int64_t wanted = 0;
};

// What a job gave: a BGRA image (bottom-up, 256 x 256), a 33 x 33 height grid (row 0 south),
// nothing (the source had no data), or dropped (not wanted for 2 s; ask again when needed).
struct EKTileResult
{
    uint64_t tile = 0;
    int source = 0;
    EKTileJob::Kind kind = EKTileJob::IMAGE;
    std::unique_ptr<EKImageData> image;
    std::vector<float> heights;
    bool nothing = false;
    bool dropped = false;
};

// 2-4 workers take the best job of one queue. Each worker opens its own source per key
// (lazily, kept) because plug-in sources and GDAL handles are not thread-safe. Results wait in
// a locked done-queue for the GUI thread. Every member is thread-safe.
class EKTileLoader
{
public:
    static constexpr int kTerrainSize = 33;
    static constexpr int kImageSize = 256;
    // A queued job not wanted for this long is dropped.
    static constexpr int64_t kDropAfterMs = 2000;

    // basePath: the built-in base image (empty or unreadable: plain ocean blue).
    explicit EKTileLoader(const EKString& basePath);
    ~EKTileLoader();
    EKTileLoader(const EKTileLoader&) = delete;
    EKTileLoader& operator=(const EKTileLoader&) = delete;

    // Queues the job, or refreshes the wanted time and priority of the same queued job; a job
    // already running is left alone.
    void Request(const EKTileJob& job);
    // Drops the source's queued jobs, has every worker close its handle and discards its
    // late results.
    void DropSource(int source);
    // Moves out the oldest result; false when none waits.
    bool TakeResult(EKTileResult& result);
    bool HasResults() const { return m_nResults.load() > 0; }
    bool IsIdle() const;
    int GetWorkerCount() const { return (int)m_Workers.size(); }

private:
    struct JobKey
    {
        uint64_t tile;
        int source;
        bool operator==(const JobKey& o) const { return tile == o.tile && source == o.source; }
    };
    struct JobKeyHash
    {
        size_t operator()(const JobKey& k) const { return std::hash<uint64_t>()(k.tile * 1000003u + (uint64_t)k.source); }
    };

    void WorkerMain();
    struct WorkerState;
    void Run(const EKTileJob& job, EKTileResult& result, WorkerState& state);
    void CutBase(const EKTileJob& job, EKTileResult& result);
    void Deliver(EKTileResult&& result);

    EKString m_strBasePath;
    std::once_flag m_BaseOnce;
    std::unique_ptr<EKImageData> m_pBase;

    mutable std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::unordered_map<JobKey, EKTileJob, JobKeyHash> m_Queue;
    std::set<int> m_DroppedSources;
    uint64_t m_nDropGeneration = 0;
    int m_nRunning = 0;
    bool m_bStop = false;

    mutable std::mutex m_DoneMutex;
    std::deque<EKTileResult> m_Done;
    std::atomic<int> m_nResults{0};

    std::vector<std::thread> m_Workers;
};

} // namespace EKC
