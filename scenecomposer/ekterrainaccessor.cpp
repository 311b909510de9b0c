/*
 * Builds a square grid of 16-bit heights for a latitude and longitude rectangle by sampling the
 * tiles of a terrain server. GetTerrainTileAt sets up a Request and walks the samples from the
 * south-west corner, fetching tiles through the cache as samples leave the current one. When one
 * tile covers the whole rectangle, FillRows fills the grid from it in a single pass instead.
 * Finish ends these paths by storing the extremes and handing the grid to the caller, or by giving
 * null when nothing but zeros was found. The Request remembers the last record sampled, so that
 * memory must be dropped before a lookup that may evict records.
 */
#include "ekterrainaccessor.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "ekmath.h"
#include "ekterraintileserver.h"
#include "ektilesdata.h"

namespace EKC {

namespace {

// In degrees; lets samples that rounding puts just outside a rectangle's edge still count as
// inside.
const double kTolerance = 1e-10;
// Stored as it is, without the request's scale.
const short kFilledIn = 50;

// Truncated towards zero and held within 16 bits, so large scaled heights do not wrap.
short ToSample(float value)
{
    // The test is negated so that NaN, which fails every comparison, lands here too. Limits are
    // checked before the cast because converting an out-of-range float to int is undefined.
    if (!(value > -32768.0f))
        return value < 0.0f ? -32768 : 0;  // not a number: 0
    if (!(value < 32767.0f))
        return 32767;
    // 12.9 gives 12 and -12.9 gives -12.
    return (short)(int)value;
}

// Edges count as inside, so a sample on the border between two tiles stays with the current one.
bool InRequestBounds(const EKTileSData* pRecord, double dLat, double dLon)
{
    return dLat >= pRecord->m_dRequestSouth && dLat <= pRecord->m_dRequestNorth && dLon >= pRecord->m_dRequestWest &&
           dLon <= pRecord->m_dRequestEast;
}

// Extremes of the heights stored, kept in locals of the sampling loops; filled-in and skipped
// samples leave them alone.
struct Extremes
{
    // Zeros do not lower lo: heights 0, 12 and 30 give lo 12 and hi 30. Since hi starts at 0,
    // heights all below zero leave it there.
    int lo = 9999;
    int hi = 0;
    bool nonZero = false;

    void Add(short value)
    {
        if (value != 0)
        {
            nonZero = true;
            lo = value < lo ? value : lo;
        }
        hi = value > hi ? value : hi;
    }
};

} // namespace

// The grid being filled and what is known about it so far.
struct EKTerrainAccessor::Request
{
    // Owns the grid until Finish releases it; on the paths that return null it is freed with the
    // request.
    std::unique_ptr<EKTileSTerrain> result;
    // Points into the result's elevation array. Row i runs west to east at south + i * latStep,
    // and sample (i, j) is at i * n + j.
    short* data = nullptr;
    int n = 0;
    double south = 0.0, west = 0.0;
    double latStep = 0.0, lonStep = 0.0;
    float scale = 1.0f;
    // Set when a filled-in sample is stored. It keeps the grid alive in Finish, since such samples
    // do not reach the extremes.
    bool any = false;
    Extremes extremes;
    // The record being sampled, the latitude its sampler is set to, and its column indexes,
    // found once per column while the record stays the same.
    const EKTileSTerrain* sampled = nullptr;
    EKTerrainRowSampler sampler;
    double samplerLat = 0.0;
    std::vector<EKTerrainRowSampler::Column> columns;
    // Column j is valid only while its stamp equals the current one. Stamps start at 0 and the
    // first record raises the current one to 1, so no column counts as found at the start.
    std::vector<unsigned> columnStamps;
    unsigned stamp = 0;

    bool useRestric = false;
    EKRect2d restric;
    bool useFilledIn = false;
    EKRect2d filledIn;

    // 0 outside the restriction, 50 inside the filled-in rectangle: true when either applied.
    bool Fixed(size_t index, double dLat, double dLon)
    {
        // The restriction is tested first and so wins where both rectangles overlap. Longitude is
        // passed as x and latitude as y.
        if (useRestric && !restric.PtInRect(dLon, dLat, kTolerance))
        {
            data[index] = 0;
            return true;
        }
        if (useFilledIn && filledIn.PtInRect(dLon, dLat, kTolerance))
        {
            data[index] = kFilledIn;
            any = true;
            return true;
        }
        return false;
    }

    // Forgets the sampled record: records may be freed when the cache evicts them.
    void Forget() { sampled = nullptr; }

    // The scaled height of the record at sample (i, j).
    __attribute__((always_inline)) short Height(int j, const EKTileSTerrain& record, double dLat, double dLon)
    {
        // Records are told apart by address, so a new record at a freed one's address would pass
        // for the old; Forget prevents that.
        if (&record != sampled)
        {
            sampler = EKTerrainRowSampler(record);
            sampled = &record;
            // Makes the column indexes of the previous record stale in one step, without clearing
            // the array.
            ++stamp;
            samplerLat = dLat;
            if (sampler.HasData())
                sampler.SetLatitude(dLat);
        }
        else if (dLat != samplerLat && sampler.HasData())
        {
            sampler.SetLatitude(dLat);
            samplerLat = dLat;
        }
        // A record without a file holds no samples and samples as 0.
        short value = 0;
        if (sampler.HasData())
        {
            // Column j has the same longitude in each row, so its index is looked up once per
            // record and reused further north.
            if (columnStamps[j] != stamp)
            {
                columns[j] = sampler.ColumnAt(dLon);
                columnStamps[j] = stamp;
            }
            // Scaled before truncation: a sample of 10.6 at scale 2 gives 21, not 20.
            value = ToSample(sampler.At(columns[j]) * scale);
        }
        return value;
    }
};

// The accessor owns its tile server.
EKTerrainAccessor::~EKTerrainAccessor()
{
    delete m_pTileServer;
}

// The grown rectangle is derived from the plain one and the smooth range. Both setters recompute
// it, so they can be called in either order.
void EKTerrainAccessor::SetRectFilledIn(const EKRect2d& rect)
{
    m_rectFilledIn = rect;
    m_rectGrown = rect;
    m_rectGrown.Inflate(m_dSmoothRange);
}

void EKTerrainAccessor::SetSmoothRangeFilledIn(double dRange)
{
    m_dSmoothRange = dRange;
    // Starts from the plain rectangle again, so repeated calls do not add up their ranges.
    m_rectGrown = m_rectFilledIn;
    m_rectGrown.Inflate(dRange);
}

int EKTerrainAccessor::ComputeSkyfoldLevel(int nSamples, int nServerLevel) const
{
    if (!m_pTileServer)
        return 0;
    // The sample size is shifted in 32 bits, as stored level ranges expect.
    const int32_t shifted = (int32_t)((uint32_t)m_pTileServer->GetSampleSize() << (nServerLevel & 31));
    const double level = std::ceil(std::log2(180.0 / (nSamples * m_pTileServer->GetL0TileSizeDeg() / shifted)));
    // Converting NaN or an infinity to int is undefined. A negative span gives NaN and ends as 0,
    // while zero samples give infinity and end at the int limit below.
    if (std::isnan(level))
        return 0;
    if (level >= std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (level <= std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return (int)level;
}

int EKTerrainAccessor::ComputeSkyfoldEndLevel(int nSamples)
{
    // The server is tested here as well because its level is read before ComputeSkyfoldLevel can
    // make its own test.
    return m_pTileServer ? ComputeSkyfoldLevel(nSamples, m_pTileServer->GetEndLevel()) : 0;
}

int EKTerrainAccessor::ComputeSkyfoldStartLevel(int nSamples)
{
    return m_pTileServer ? ComputeSkyfoldLevel(nSamples, m_pTileServer->GetBeginLevel()) : 0;
}

// Needs a tile server, which GetTerrainTileAt has checked. May evict cached records, so pointers
// to earlier ones must not be used afterwards.
EKTileSDataCacheEntry* EKTerrainAccessor::LookUpTile(double dLat, double dLon, int nRequestLevel)
{
    // The tile size halves with each level: 20 degrees at level 0 is 2.5 at level 3. Row and
    // column in that grid, with the level, form the cache key.
    const double d = std::ldexp(m_pTileServer->GetL0TileSizeDeg(), -nRequestLevel);
    EKTileSDataCacheEntry* pEntry = m_tileCache.AccessTile(nRequestLevel, EKMath::GetRowFromLatDNasa(dLat, d),
                                                           EKMath::GetColFromLonDNasa(dLon, d));
    if (pEntry)
        return pEntry;
    EKTileSTerrain* pRecord = m_pTileServer->GetTileSTerrain(dLat, dLon, nRequestLevel);
    // A record without a tile name gets no elevation data but is cached all the same, so later
    // samples there find it without asking the server again.
    if (!pRecord->GetTileName().IsEmpty())
        pRecord->SetElevationData(GetTerrainTileData(pRecord->GetLevel(), pRecord->GetRow(), pRecord->GetCol()));
    pEntry = new EKTileSDataCacheEntry(pRecord);
    m_tileCache.AddToCache(pEntry);
    pEntry->SetLastAccess(EKTileSDataCacheEntry::CurrentAccessTime());
    return pEntry;
}

EKTileSTerrain* EKTerrainAccessor::Finish(Request& request)
{
    // Without a non-zero height or a filled-in sample there is no terrain to return. A grid with
    // filled-in samples alone passes, with the starting extremes 9999 and 0.
    if (!request.any && !request.extremes.nonZero)
        return nullptr;
    request.result->SetMinValue(request.extremes.lo);
    request.result->SetMaxValue(request.extremes.hi);
    return request.result.release();
}

EKTileSTerrain* EKTerrainAccessor::FillFromTile(Request& request, const EKTileSTerrain* pRecord) const
{
    // The whole request lies in a tile that has no file, so there is nothing to sample.
    if (pRecord->GetTileName().IsEmpty())
        return nullptr;
    return FillRows(request, pRecord);
}

EKTileSTerrain* EKTerrainAccessor::FillRows(Request& request, const EKTileSTerrain* pRecord) const
{
    // The whole grid is written again from its first sample, so what the caller's loop noted
    // before the shortcut is dropped.
    request.any = false;
    // Columns here are not folded: sample them anew.
    request.Forget();
    Extremes extremes;
    const int n = request.n;
    if (!request.useRestric && !request.useFilledIn && pRecord->GetElevationData())
    {
        // Every sample is a height of this record: the same sums without the per-sample tests.
        EKTerrainRowSampler sampler(*pRecord);
        // Borrows the request's column buffer. Longitude indexes are found once for the grid and
        // the latitude is set once per row, leaving one lookup per sample.
        EKTerrainRowSampler::Column* columns = request.columns.data();
        for (int j = 0; j < n; ++j)
            columns[j] = sampler.ColumnAt(request.west + j * request.lonStep);
        const float scale = request.scale;
        for (int i = 0; i < n; ++i)
        {
            sampler.SetLatitude(request.south + i * request.latStep);
            short* row = request.data + (size_t)i * n;
            for (int j = 0; j < n; ++j)
            {
                const short value = ToSample(sampler.At(columns[j]) * scale);
                row[j] = value;
                extremes.Add(value);
            }
        }
        request.extremes = extremes;
        return Finish(request);
    }
    // Reached with a rectangle in use or a record without elevation data; fixed samples are
    // written by Fixed and stay out of the extremes.
    for (int i = 0; i < n; ++i)
    {
        const double dLat = request.south + i * request.latStep;
        for (int j = 0; j < n; ++j)
        {
            const double dLon = request.west + j * request.lonStep;
            const size_t index = (size_t)i * n + j;
            if (!request.Fixed(index, dLat, dLon))
            {
                const short value = request.Height(j, *pRecord, dLat, dLon);
                request.data[index] = value;
                extremes.Add(value);
            }
        }
    }
    request.extremes = extremes;
    return Finish(request);
}

EKTileSTerrain* EKTerrainAccessor::GetTerrainTileAt(int, double dNorth, double dSouth, double dWest, double dEast,
                                                    int nSampleSize, float fScale)
{
    const EKTerrainTileServer* pServer = m_pTileServer;
    // At least two samples per side, as the steps divide by n - 1.
    if (!pServer || nSampleSize < 2)
        return nullptr;
    // No overlap with the server's area gives null; rectangles that merely touch it go on.
    if (dWest > pServer->GetEast() || pServer->GetWest() > dEast || pServer->GetSouth() > dNorth ||
        dSouth > pServer->GetNorth())
        return nullptr;
    // Samples per degree of latitude, from which the server picks the level: 200 samples over 2
    // degrees give 100. Negative when south lies above north.
    const double x = nSampleSize / (dNorth - dSouth);
    if (x < 0.0)
        return nullptr;
    const int nRequestLevel = pServer->ComputeRequestLevel(x);

    const int n = nSampleSize;
    Request request;
    request.result.reset(new EKTileSTerrain);
    request.n = n;
    request.south = dSouth;
    request.west = dWest;
    request.scale = fScale;
    request.useRestric = m_bUseRestric;
    request.restric = m_rectRestric;
    // An empty rectangle is no filled-in area: the default one would otherwise claim the point
    // (0, 0).
    request.useFilledIn = !m_rectFilledIn.IsEmpty();
    request.filledIn = m_rectFilledIn;
    request.columns.resize(n);
    request.columnStamps.assign(n, 0);
    // Divided by n - 1 so that the first and last samples fall on the rectangle's edges: 11
    // samples over 10 degrees are 1 degree apart.
    request.latStep = std::fabs(dNorth - dSouth) / (n - 1);
    request.lonStep = std::fabs(dEast - dWest) / (n - 1);
    EKTileSTerrain& result = *request.result;
    result.SetScale(fScale);
    result.SetNorth(dNorth);
    result.SetSouth(dSouth);
    result.SetWest(dWest);
    result.SetEast(dEast);
    result.SetSampleSize(n);
    result.SetInitialized(true);
    result.SetValid(true);
    // Zeroed by the trailing parentheses. The result keeps the array; the request's pointer is
    // just for writing.
    request.data = new short[(size_t)n * n]();
    result.SetElevationData(request.data);
    result.SetMaxValue(0.0);
    result.SetMinValue(9999.0);

    // Kept from sample to sample, so the cache is asked only when a sample leaves the tile's
    // bounds.
    EKTileSDataCacheEntry* pCurrent = nullptr;
    // Tried once, at the first sample that is not fixed: a tile covering the request must contain
    // that sample as well.
    bool bTryShortcut = true;
    Extremes extremes;
    for (int i = 0; i < n; ++i)
    {
        for (int j = 0; j < n; ++j)
        {
            double dLat = dSouth + i * request.latStep;
            double dLon = dWest + j * request.lonStep;
            // Folds samples past a pole or the date line back into range: latitude 91 becomes 89
            // and longitude 190 becomes -170.
            if (dLat > 90.0)
                dLat = 180.0 - dLat;
            else if (dLat < -90.0)
                dLat = -180.0 - dLat;
            if (dLon > 180.0)
                dLon -= 360.0;
            else if (dLon < -180.0)
                dLon += 360.0;
            const size_t index = (size_t)i * n + j;
            if (request.Fixed(index, dLat, dLon))
                continue;
            if (!pCurrent || !InRequestBounds(pCurrent->GetTileData(), dLat, dLon))
            {
                // Must come before the lookup, which may free the record the sampler was built on.
                request.Forget();
                pCurrent = LookUpTile(dLat, dLon, nRequestLevel);
            }
            const auto* pRecord = static_cast<const EKTileSTerrain*>(pCurrent->GetTileData());
            if (bTryShortcut)
            {
                // A request inside one tile is filled from it in one pass.
                if (dSouth > pRecord->m_dRequestSouth && pRecord->m_dRequestNorth > dNorth &&
                    dWest > pRecord->m_dRequestWest && pRecord->m_dRequestEast > dEast)
                    return FillFromTile(request, pRecord);
                bTryShortcut = false;
                // Every sample inside this record's bounds, edges included, and none to fold:
                // each would take this record, so the grid is filled from it in one pass.
                const double lastLat = dSouth + (n - 1) * request.latStep;
                // Computed from the step, as FillRows does, because rounding can put the last
                // sample slightly beyond the requested edge.
                const double lastLon = dWest + (n - 1) * request.lonStep;
                if (pRecord->GetElevationData() && dSouth >= -90.0 && lastLat <= 90.0 && dWest >= -180.0 &&
                    lastLon <= 180.0 && dSouth >= pRecord->m_dRequestSouth && lastLat <= pRecord->m_dRequestNorth &&
                    dWest >= pRecord->m_dRequestWest && lastLon <= pRecord->m_dRequestEast)
                    return FillRows(request, pRecord);
            }
            const short value = request.Height(j, *pRecord, dLat, dLon);
            request.data[index] = value;
            extremes.Add(value);
        }
    }
    request.extremes = extremes;
    return Finish(request);
}

} // namespace EKC
