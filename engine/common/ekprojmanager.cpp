/*
 * Converts between longitude/latitude in radians and map projections stored as texts under ids.
 * AddProject checks and stores a text; Convert, where every Forward and Inverse ends, fetches the
 * calling thread's own PJ from t_projCache, which builds it from that text on first use. Spherical
 * Mercator is computed here without PROJ. The mutex guards the definitions, while the current id
 * and the removal count are atomic. Each conversion step refuses the failure value, so chained
 * steps need no test between them.
 */
#include "ekprojmanager.h"

#include <proj.h>

#include <cmath>
#include <cstring>

#include "ekfile.h"

namespace EKC {

namespace {

// Stands for the spherical Mercator of SetType(0); never handed out by AddProject.
constexpr int kMercatorID = -1;
constexpr double kMercatorRadius = 6378137.0;
constexpr double kRadToDeg = 57.29577951308232;
constexpr double kDegToRad = 0.017453292519943295;

// Infinite in both parts, so IsValid is false for it and the next step in a chain fails too.
const EKPoint2d kFailed(HUGE_VAL, HUGE_VAL);

bool IsValid(const EKPoint2d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// PROJ writes its complaints to stderr unless a context says otherwise.
void QuietProjLog(void*, int, const char* szMessage)
{
    EKFile::WriteLogInfo("PROJ: %s", szMessage ? szMessage : "");
}

PJ_CONTEXT* NewContext()
{
    PJ_CONTEXT* pCtx = proj_context_create();
    if (pCtx)
        proj_log_func(pCtx, nullptr, QuietProjLog);
    return pCtx;
}

EKPoint2d MercatorForward(const EKPoint2d& lonLat)
{
    // The negated comparison also refuses a NaN latitude. At the poles the tangent goes to
    // infinity or zero, which has no finite logarithm.
    if (!(std::fabs(lonLat.y) < M_PI / 2.0) || !std::isfinite(lonLat.x))
        return kFailed;
    return EKPoint2d(kMercatorRadius * lonLat.x, kMercatorRadius * std::log(std::tan(M_PI / 4.0 + lonLat.y / 2.0)));
}

EKPoint2d MercatorInverse(const EKPoint2d& xy)
{
    if (!IsValid(xy))
        return kFailed;
    // At y = 0 the exponential is 1 and its arctangent pi/4, giving latitude 0.
    return EKPoint2d(xy.x / kMercatorRadius, M_PI / 2.0 - 2.0 * std::atan(std::exp(-xy.y / kMercatorRadius)));
}

// "+type=crs" turns a PROJ.4 text into a CRS; the manager wants the bare conversion.
EKString WithoutCrsType(const char* szText)
{
    EKString text(szText);
    text.Replace("+type=crs", "");
    return text.Trim();
}

} // namespace

// One thread's PROJ context and its own copies of the projections it has used.
class EKProjThreadCache
{
public:
    struct Entry
    {
        PJ* pProj = nullptr;
        bool bDegrees = false;
    };

    // Runs at thread exit; the projections go before the context they were created in.
    ~EKProjThreadCache()
    {
        for (auto& item : m_entries)
            proj_destroy(item.second.pProj);
        if (m_pCtx)
            proj_context_destroy(m_pCtx);
    }

    PJ_CONTEXT* Context()
    {
        if (!m_pCtx)
            m_pCtx = NewContext();
        return m_pCtx;
    }

    // The pointer stays good until a later Get on this thread finds the id removed, since adding
    // entries to a map does not move the others. Null means the id is unknown or PROJ could not
    // build it; that failure is not cached.
    const Entry* Get(const EKProjManager& manager, int id)
    {
        const unsigned nRemovals = manager.m_nRemovals.load(std::memory_order_acquire);
        if (nRemovals != m_nRemovals)
        {
            // The count was read before the lookups, so a removal that arrives during this sweep
            // shows up as a difference at the next call.
            m_nRemovals = nRemovals;
            EKProjManager::Definition unused;
            for (auto it = m_entries.begin(); it != m_entries.end();)
            {
                if (manager.LookUp(it->first, unused))
                    ++it;
                else
                {
                    proj_destroy(it->second.pProj);
                    it = m_entries.erase(it);
                }
            }
        }
        auto it = m_entries.find(id);
        if (it != m_entries.end())
            return &it->second;

        EKProjManager::Definition def;
        if (!manager.LookUp(id, def) || !Context())
            return nullptr;
        Entry entry;
        entry.pProj = proj_create(m_pCtx, def.text.Cstr());
        entry.bDegrees = def.bDegrees;
        if (!entry.pProj)
            return nullptr;
        return &m_entries.emplace(id, entry).first->second;
    }

private:
    PJ_CONTEXT* m_pCtx = nullptr;
    std::map<int, Entry> m_entries;
    unsigned m_nRemovals = 0;
};

namespace {
thread_local EKProjThreadCache t_projCache;
} // namespace

EKProjManager* EKProjManager::Instance()
{
    static EKProjManager s_manager;
    return &s_manager;
}

int EKProjManager::AddProject(const EKString& proj4)
{
    PJ_CONTEXT* pCtx = t_projCache.Context();
    const EKString text = EKString(proj4).Trim();
    if (!pCtx || text.IsEmpty())
    {
        EKFile::WriteLogInfo("EKProjManager: empty projection text refused");
        return 0;
    }

    PJ* pProj = proj_create(pCtx, text.Cstr());
    if (!pProj)
    {
        EKFile::WriteLogInfo("EKProjManager: PROJ refused the projection text \"%s\"", text.Cstr());
        return 0;
    }
    Definition def;
    def.text = text;
    // A CRS only describes coordinates and cannot convert them, so it is written out as PROJ.4
    // text and rebuilt as a conversion. The text belongs to pProj and must be copied before
    // proj_destroy.
    if (proj_is_crs(pProj))
    {
        const char* szProj4 = proj_as_proj_string(pCtx, pProj, PJ_PROJ_4, nullptr);
        def.text = szProj4 ? WithoutCrsType(szProj4) : EKString();
        proj_destroy(pProj);
        pProj = def.text.IsEmpty() ? nullptr : proj_create(pCtx, def.text.Cstr());
    }
    // Only conversions from longitude/latitude are map projections.
    if (!pProj || !proj_angular_input(pProj, PJ_FWD))
    {
        EKFile::WriteLogInfo("EKProjManager: \"%s\" is not a projection of longitude and latitude", text.Cstr());
        proj_destroy(pProj);
        return 0;
    }
    def.bDegrees = proj_angular_output(pProj, PJ_FWD) != 0;
    proj_destroy(pProj);

    std::lock_guard<std::mutex> lock(m_mutex);
    // Ids are not reused, so a copy another thread still holds of a removed projection can never
    // answer for a new one.
    const int id = m_nNextID++;
    m_definitions.emplace(id, def);
    return id;
}

void EKProjManager::RemovePorject(int id)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_definitions.erase(id) == 0)
            return;
    }
    // Must follow the erase. Were it first, a thread could sweep while the definition still
    // existed and keep its copy until some other removal.
    m_nRemovals.fetch_add(1, std::memory_order_release);
    // Clears the current id only if it is still this one, leaving a choice made meanwhile by
    // another thread alone.
    int expected = id;
    m_nCurrentID.compare_exchange_strong(expected, 0);
}

bool EKProjManager::LookUp(int id, Definition& def) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_definitions.find(id);
    if (it == m_definitions.end())
        return false;
    def = it->second;
    return true;
}

void EKProjManager::SetProject(int id)
{
    // The id is not checked against the registry; with an unknown one, conversions through the
    // current projection fail.
    m_nCurrentID.store(id > 0 ? id : 0);
}

int EKProjManager::GetProject() const
{
    const int id = m_nCurrentID.load();
    return id > 0 ? id : 0;
}

void EKProjManager::SetType(int type)
{
    if (type == 0)
        m_nCurrentID.store(kMercatorID);
    else
        EKFile::WriteLogInfo("EKProjManager: unknown projection type %d", type);
}

EKPoint2d EKProjManager::Convert(int id, const EKPoint2d& in, bool bForward) const
{
    if (id == kMercatorID)
        return bForward ? MercatorForward(in) : MercatorInverse(in);
    if (id <= 0 || !IsValid(in))
        return kFailed;
    const EKProjThreadCache::Entry* pEntry = t_projCache.Get(*this, id);
    if (!pEntry)
        return kFailed;

    PJ_COORD coord = proj_coord(in.x, in.y, 0.0, 0.0);
    // PROJ takes and gives angles in radians, while callers see degrees: 180 becomes pi before the
    // inverse, and forward results are scaled back below.
    if (!bForward && pEntry->bDegrees)
    {
        coord.xy.x *= kDegToRad;
        coord.xy.y *= kDegToRad;
    }
    const PJ_COORD out = proj_trans(pEntry->pProj, bForward ? PJ_FWD : PJ_INV, coord);
    EKPoint2d result(out.xy.x, out.xy.y);
    if (!IsValid(result))
    {
        // Clears the error kept in the cached PJ, so it does not carry over to this thread's next
        // conversion.
        proj_errno_reset(pEntry->pProj);
        return kFailed;
    }
    if (bForward && pEntry->bDegrees)
    {
        result.x *= kRadToDeg;
        result.y *= kRadToDeg;
    }
    return result;
}

EKPoint2d EKProjManager::Forward(const EKPoint2d& lonLatRad) const
{
    return Convert(m_nCurrentID.load(), lonLatRad, true);
}

EKPoint2d EKProjManager::Inverse(const EKPoint2d& xy) const
{
    return Convert(m_nCurrentID.load(), xy, false);
}

EKPoint2d EKProjManager::Forward(int id, const EKPoint2d& lonLatRad) const
{
    return Convert(id, lonLatRad, true);
}

EKPoint2d EKProjManager::Inverse(int id, const EKPoint2d& xy) const
{
    return Convert(id, xy, false);
}

EKPoint2d EKProjManager::MecatorForward(double lonRad, double latRad) const
{
    return MercatorForward(EKPoint2d(lonRad, latRad));
}

EKPoint2d EKProjManager::WebMecator2Pro(const EKPoint2d& wm) const
{
    return Forward(MercatorInverse(wm));
}

EKPoint2d EKProjManager::Pro2WebMecator(const EKPoint2d& pro) const
{
    return MercatorForward(Inverse(pro));
}

// Straight edges can become curves in the other projection, so the corners alone could give too
// small a box. With steps = 2 each edge is taken at its ends and middle.
template <class Fn>
EKRect2d EKProjManager::SampleRect(const EKRect2d& rect, int steps, Fn convert) const
{
    if (steps < 1)
        steps = 1;
    bool bAny = false;
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
    auto add = [&](double x, double y) {
        const EKPoint2d p = convert(EKPoint2d(x, y));
        if (!IsValid(p))
            return;
        // The first good point seeds the bounds. Starting from zero would pull the origin in: x
        // values 5 and 7 would span 0 to 7.
        if (!bAny)
        {
            minX = maxX = p.x;
            minY = maxY = p.y;
            bAny = true;
            return;
        }
        minX = std::fmin(minX, p.x);
        maxX = std::fmax(maxX, p.x);
        minY = std::fmin(minY, p.y);
        maxY = std::fmax(maxY, p.y);
    };
    for (int k = 0; k <= steps; ++k)
    {
        const double x = rect.left + rect.Width() * k / steps;
        const double y = rect.bottom + rect.Height() * k / steps;
        add(x, rect.bottom);
        add(x, rect.top);
        add(rect.left, y);
        add(rect.right, y);
    }
    return bAny ? EKRect2d(minX, maxY, maxX, minY) : EKRect2d();
}

EKRect2d EKProjManager::WebMecator2Pro(const EKRect2d& wm, int steps) const
{
    return SampleRect(wm, steps, [this](const EKPoint2d& p) { return WebMecator2Pro(p); });
}

EKRect2d EKProjManager::Pro2WebMecator(const EKRect2d& pro, int steps) const
{
    return SampleRect(pro, steps, [this](const EKPoint2d& p) { return Pro2WebMecator(p); });
}

} // namespace EKC
