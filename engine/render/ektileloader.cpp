/*
 * Fetches globe tiles on worker threads. Request() queues jobs by tile and source, WorkerMain()
 * takes the one with the smallest priority, Run() fetches and converts it with the lock released,
 * and Deliver() appends the result for TakeResult(). m_Mutex guards the job queue, dropped
 * sources, running count and stop flag, while m_DoneMutex guards the results. Base tiles are cut
 * from one shared world image instead of a source opened per worker.
 */
#include "ektileloader.h"

#include <algorithm>
#include <cmath>

#include "ekdeviceclock.h"
#include "ekfile.h"
#include "ekimgutility.h"
#include "ekmath.h"
#include "ekrasterdataset.h"
#include "ekrastersource.h"
#include "ekterraindata.h"

namespace EKC {

namespace {

// Ocean blue where no base image is found.
const unsigned char kOcean[4] = {140, 70, 20, 255}; // B, G, R, A

// Bytes per pixel of the formats a source may deliver; 0 for the others.
int PixelBytes(enumPixelFormat format)
{
    switch (format) {
    case EKPF_BYTE_BGR: case EKPF_B8G8R8: case EKPF_R8G8B8: case EKPF_BYTE_RGB: return 3;
    case EKPF_BYTE_BGRA: case EKPF_B8G8R8A8: case EKPF_R8G8B8A8: case EKPF_BYTE_RGBA: return 4;
    case EKPF_L8: return 1;
    default: return 0;
    }
}

bool RedFirst(enumPixelFormat format)
{
    return format == EKPF_R8G8B8 || format == EKPF_BYTE_RGB || format == EKPF_R8G8B8A8 || format == EKPF_BYTE_RGBA;
}

// The delivered image as 256 x 256 BGRA (nearest sampling when the size differs), pixels outside
// the bounds transparent. Null for a format we cannot read.
std::unique_ptr<EKImageData> ToTileImage(const EKImageData& in, const EKTileJob& job)
{
    const int bytes = PixelBytes(in.GetPixelFormat());
    const int w = in.GetWidth(), h = in.GetHeight();
    if (bytes == 0 || w <= 0 || h <= 0 || !in.GetData())
        return nullptr;
    const int n = EKTileLoader::kImageSize;
    std::unique_ptr<EKImageData> out(new EKImageData);
    if (!out->CreateData(n, n, EKPF_BYTE_BGRA))
        return nullptr;
    const EKRect2d tile = EKMath::CalcTileBounds(job.level, job.row, job.col);
    // One step serves both axes, which relies on tiles being square in degrees.
    const double step = (tile.right - tile.left) / n;
    const bool red = RedFirst(in.GetPixelFormat());
    const int inStride = in.GetWidthBytes();
    const int outStride = out->GetWidthBytes();
    for (int y = 0; y < n; ++y) {
        // Rows keep their order, with row 0 at the south edge. For a 512-row input, output row 10
        // reads row 10 * 512 / 256 = 20.
        const unsigned char* src = in.GetData() + (size_t)(y * h / n) * inStride;
        unsigned char* dst = out->GetData() + (size_t)y * outStride;
        const double lat = tile.bottom + (y + 0.5) * step;
        const bool rowInside = lat >= job.bounds.bottom && lat <= job.bounds.top;
        for (int x = 0; x < n; ++x, dst += 4) {
            const unsigned char* p = src + (size_t)(x * w / n) * bytes;
            if (bytes == 1) {
                dst[0] = dst[1] = dst[2] = p[0];
                dst[3] = 255;
            } else {
                dst[0] = p[red ? 2 : 0];
                dst[1] = p[1];
                dst[2] = p[red ? 0 : 2];
                dst[3] = bytes == 4 ? p[3] : 255;
            }
            const double lon = tile.left + (x + 0.5) * step;
            // The pixel's centre decides. Only alpha is cleared; the colour bytes stay as copied.
            if (!rowInside || lon < job.bounds.left || lon > job.bounds.right)
                dst[3] = 0;
        }
    }
    return out;
}

} // namespace

// Lives on one worker's stack, so Run() can use the open sources without a lock. dropGeneration is
// the last drop this worker has acted on.
struct EKTileLoader::WorkerState
{
    std::unordered_map<int, std::unique_ptr<EKRasterSource>> sources;
    uint64_t dropGeneration = 0;
};

EKTileLoader::EKTileLoader(const EKString& basePath)
    : m_strBasePath(basePath)
{
    const unsigned hardware = std::thread::hardware_concurrency();
    // Eight hardware threads give 7, clamped to 4; an unknown count of 0 gives -1, raised to 2.
    // The threads start last, when every member they use is already constructed.
    const int count = std::clamp((int)hardware - 1, 2, 4);
    for (int i = 0; i < count; ++i)
        m_Workers.emplace_back(&EKTileLoader::WorkerMain, this);
}

EKTileLoader::~EKTileLoader()
{
    {
        // The flag is set under the lock so that no worker can miss it between testing and
        // sleeping. Queued jobs are discarded, but a running fetch is finished before join()
        // returns.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_bStop = true;
        m_Queue.clear();
    }
    m_Wake.notify_all();
    for (std::thread& worker : m_Workers)
        worker.join();
}

void EKTileLoader::Request(const EKTileJob& job)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Keys are not taken out of this set, so a dropped source number cannot be used again with
        // the same loader.
        if (m_DroppedSources.count(job.source))
            return;
        auto found = m_Queue.find(JobKey{job.tile, job.source});
        // Only urgency is refreshed; path, bounds and kind stay as first queued.
        if (found != m_Queue.end()) {
            found->second.priority = job.priority;
            found->second.wanted = job.wanted;
            return;
        }
        m_Queue.emplace(JobKey{job.tile, job.source}, job);
    }
    m_Wake.notify_one();
}

void EKTileLoader::DropSource(int source)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (auto it = m_Queue.begin(); it != m_Queue.end();)
        it = it->first.source == source ? m_Queue.erase(it) : std::next(it);
    m_DroppedSources.insert(source);
    // The new generation wakes even workers with no job to do, so each closes its own handle for
    // the source. Results already delivered stay in the done-queue.
    ++m_nDropGeneration;
    m_Wake.notify_all();
}

bool EKTileLoader::TakeResult(EKTileResult& result)
{
    std::lock_guard<std::mutex> lock(m_DoneMutex);
    if (m_Done.empty())
        return false;
    result = std::move(m_Done.front());
    m_Done.pop_front();
    --m_nResults;
    return true;
}

bool EKTileLoader::IsIdle() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // A job leaves the queue and enters the running count in one locked stretch, and leaves that
    // count only after delivery, so pending work shows up in one of the three tests.
    return m_Queue.empty() && m_nRunning == 0 && m_nResults.load() == 0;
}

void EKTileLoader::Deliver(EKTileResult&& result)
{
    std::lock_guard<std::mutex> lock(m_DoneMutex);
    m_Done.push_back(std::move(result));
    // Counts along with m_Done so that HasResults() can answer without taking the lock.
    ++m_nResults;
}

void EKTileLoader::WorkerMain()
{
    WorkerState state;
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;) {
        m_Wake.wait(lock, [&] { return m_bStop || !m_Queue.empty() || state.dropGeneration != m_nDropGeneration; });
        if (m_bStop)
            break;
        if (state.dropGeneration != m_nDropGeneration) {
            // Goes through the whole set, since several drops may have happened since the last
            // look; erasing a key this worker never opened does nothing.
            for (int source : m_DroppedSources)
                state.sources.erase(source);
            state.dropGeneration = m_nDropGeneration;
        }
        // A wake-up for a drop alone brings no job.
        if (m_Queue.empty())
            continue;
        // A full scan, because Request() may change the priority of queued jobs at any time.
        auto best = m_Queue.begin();
        for (auto it = m_Queue.begin(); it != m_Queue.end(); ++it)
            if (it->second.priority < best->second.priority)
                best = it;
        EKTileJob job = std::move(best->second);
        m_Queue.erase(best);
        EKTileResult result;
        result.tile = job.tile;
        result.source = job.source;
        result.kind = job.kind;
        // Age is tested only when a job is taken: one wanted at 10000 still runs at 12000 and is
        // dropped at 12001.
        if (EKDeviceClock::GetMillisecond() - job.wanted > kDropAfterMs) {
            result.dropped = true;
            // Counted as running until delivered, so idle never shows between the two.
            ++m_nRunning;
            lock.unlock();
            Deliver(std::move(result));
            lock.lock();
            --m_nRunning;
            continue;
        }
        ++m_nRunning;
        lock.unlock();
        Run(job, result, state);
        lock.lock();
        // Tested again because the source may have been dropped during the fetch. In that case no
        // result is delivered, not even an empty one.
        if (!m_DroppedSources.count(job.source)) {
            lock.unlock();
            Deliver(std::move(result));
            lock.lock();
        }
        --m_nRunning;
    }
}

void EKTileLoader::Run(const EKTileJob& job, EKTileResult& result, WorkerState& state)
{
    if (job.kind == EKTileJob::BASE) {
        CutBase(job, result);
        return;
    }
    // The first job for a key decides whether its source is opened for terrain or imagery, so the
    // two need different keys. A failed open leaves the slot null and the next job tries again.
    std::unique_ptr<EKRasterSource>& source = state.sources[job.source];
    if (!source)
        source.reset(EKRasterDataset::OpenSource(
            job.path, job.kind == EKTileJob::TERRAIN ? EKRasterDataset::EKRK_TERRAIN : EKRasterDataset::EKRK_IMAGE));
    // Assumed until data is ready, so each early return below reports an empty tile.
    result.nothing = true;
    if (!source)
        return;
    if (job.kind == EKTileJob::IMAGE) {
        EKImageData* raw = nullptr;
        const GetchResult got = source->FetchImageData(raw, job.level, job.row, job.col);
        // Owned before the outcome is tested, so an image handed out by an unsuccessful fetch is
        // freed too.
        std::unique_ptr<EKImageData> image(raw);
        if (got != EKGR_DELIVERED || !image)
            return;
        result.image = ToTileImage(*image, job);
        result.nothing = !result.image;
        return;
    }
    EKTerrainData* raw = nullptr;
    const GetchResult got = source->FetchTerrainData(raw, job.level, job.row, job.col);
    std::unique_ptr<EKTerrainData> grid(raw);
    if (got != EKGR_DELIVERED || !grid || !grid->HasData() || grid->GetWidth() < 2 || grid->GetHeight() < 2)
        return;
    const int n = kTerrainSize;
    if (grid->GetWidth() != n || grid->GetHeight() != n) {
        // The new grid is computed from the old one before reset() deletes it.
        grid.reset(grid->GetBResampleTerrain(n, n, EKRDF_FLOAT32, 1, 1));
        if (!grid || !grid->HasData())
            return;
    }
    const double noData = grid->GetNoDataValue();
    result.heights.resize((size_t)n * n);
    for (int i = 0; i < n * n; ++i) {
        const double v = grid->GetValue(i);
        // Gaps and non-finite samples become height 0, and the tile still counts as having data.
        result.heights[i] = std::isfinite(v) && std::fabs(v - noData) > 1e-10 ? (float)v : 0.0f;
    }
    result.nothing = false;
}

void EKTileLoader::CutBase(const EKTileJob& job, EKTileResult& result)
{
    // The first base job loads the image while others wait here; afterwards it is only read, so
    // sampling needs no lock. Grey images are refused because the sampler below reads three
    // channels.
    std::call_once(m_BaseOnce, [this] {
        if (m_strBasePath.IsEmpty())
            return;
        std::unique_ptr<EKImageData> image(EKImgUtility::LoadImageData(m_strBasePath));
        if (image && PixelBytes(image->GetPixelFormat()) >= 3)
            m_pBase = std::move(image);
        else
            EKFile::WriteLogInfo("globe: no base image at %s, drawing plain ocean", m_strBasePath.Cstr());
    });
    const int n = EKTileLoader::kImageSize;
    result.image.reset(new EKImageData);
    if (!result.image->CreateData(n, n, EKPF_BYTE_BGRA)) {
        result.image.reset();
        result.nothing = true;
        return;
    }
    const EKRect2d tile = EKMath::CalcTileBounds(job.level, job.row, job.col);
    const double step = (tile.right - tile.left) / n;
    const EKImageData* base = m_pBase.get();
    const int bytes = base ? PixelBytes(base->GetPixelFormat()) : 0;
    const bool red = base && RedFirst(base->GetPixelFormat());
    const int outStride = result.image->GetWidthBytes();
    for (int y = 0; y < n; ++y) {
        unsigned char* dst = result.image->GetData() + (size_t)y * outStride;
        const double lat = tile.bottom + (y + 0.5) * step;
        for (int x = 0; x < n; ++x, dst += 4) {
            if (!base) {
                std::copy(kOcean, kOcean + 4, dst);
                continue;
            }
            // Bilinear in the whole-world image, whose row 0 is the south edge.
            const double lon = tile.left + (x + 0.5) * step;
            // Pixel centres lie at half steps: in a 360-wide image longitude 0 gives 180 - 0.5 =
            // 179.5, an even mix of columns 179 and 180. At the edges the clamp repeats the last
            // pixel and does not wrap around the globe.
            const double fx = std::clamp((lon + 180.0) / 360.0 * base->GetWidth() - 0.5, 0.0, base->GetWidth() - 1.0);
            const double fy = std::clamp((lat + 90.0) / 180.0 * base->GetHeight() - 0.5, 0.0, base->GetHeight() - 1.0);
            const int x0 = (int)fx, y0 = (int)fy;
            const int x1 = std::min(x0 + 1, base->GetWidth() - 1), y1 = std::min(y0 + 1, base->GetHeight() - 1);
            const double ax = fx - x0, ay = fy - y0;
            const unsigned char* r0 = base->GetData() + (size_t)y0 * base->GetWidthBytes();
            const unsigned char* r1 = base->GetData() + (size_t)y1 * base->GetWidthBytes();
            for (int c = 0; c < 3; ++c) {
                // The output is blue first, so a red-first image is read in the order 2, 1, 0.
                const int k = red ? 2 - c : c;
                const double top = r0[x0 * bytes + k] * (1 - ax) + r0[x1 * bytes + k] * ax;
                const double bottom = r1[x0 * bytes + k] * (1 - ax) + r1[x1 * bytes + k] * ax;
                dst[c] = (unsigned char)std::lround(top * (1 - ay) + bottom * ay);
            }
            dst[3] = 255;
        }
    }
}

} // namespace EKC
