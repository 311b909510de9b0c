/*
 * Wraps a PROJ projection centred on a given place. The constructor builds the definition text and
 * creates the projection in the calling thread's context; Forward and Inverse then convert between
 * degrees and metres, and return false if creation failed. The projection keeps the context it was
 * created with, so an object belongs on its constructing thread and must not outlive it.
 */
#include "eklocalprojection.h"

#include <proj.h>

#include <cmath>
#include <cstdio>

#include "ekfile.h"

namespace EKC {

namespace {

// The calling thread's PROJ context, destroyed when the thread ends.
class ThreadProjContext
{
public:
    ~ThreadProjContext()
    {
        if (m_pContext != nullptr) {
            proj_context_destroy(m_pContext);
        }
    }
    PJ_CONTEXT* Get()
    {
        if (m_pContext == nullptr) {
            m_pContext = proj_context_create();
            // The inline definitions need no grids or database: never go to the network.
            proj_context_set_enable_network(m_pContext, 0);
            proj_log_level(m_pContext, PJ_LOG_NONE);
        }
        return m_pContext;
    }

private:
    PJ_CONTEXT* m_pContext = nullptr;
};

thread_local ThreadProjContext t_projContext;

} // namespace

EKLocalProjection::EKLocalProjection(Kind kind, double centreLongitude, double centreLatitude)
{
    // An unusable centre leaves the projection null, so IsValid answers false and both conversions
    // fail.
    if (!std::isfinite(centreLongitude) || !std::isfinite(centreLatitude) || std::fabs(centreLatitude) > 90.0) {
        return;
    }
    char definition[256];
    std::snprintf(definition, sizeof(definition), "+proj=%s +lat_0=%.12f +lon_0=%.12f +R=6378137 +units=m +no_defs",
                  kind == EQUAL_AREA ? "laea" : "aeqd", centreLatitude, centreLongitude);
    m_pProjection = proj_create(t_projContext.Get(), definition);
    if (m_pProjection == nullptr) {
        EKFile::WriteLogInfo("EKLocalProjection: PROJ refused \"%s\"", definition);
    }
}

EKLocalProjection::~EKLocalProjection()
{
    if (m_pProjection != nullptr) {
        proj_destroy(m_pProjection);
    }
}

bool EKLocalProjection::Forward(const EKPoint3d& lonLat, EKPoint2d& metres) const
{
    if (m_pProjection == nullptr) {
        return false;
    }
    // PROJ takes radians here, so 180 degrees goes in as about 3.14159; the projection's centre
    // comes out as 0,0.
    PJ_COORD in = proj_coord(proj_torad(lonLat.x), proj_torad(lonLat.y), 0.0, 0.0);
    const PJ_COORD out = proj_trans(m_pProjection, PJ_FWD, in);
    // PROJ marks a failed conversion with infinite coordinates; the caller's output is left
    // unchanged then.
    if (!std::isfinite(out.xy.x) || !std::isfinite(out.xy.y)) {
        return false;
    }
    metres = EKPoint2d(out.xy.x, out.xy.y);
    return true;
}

bool EKLocalProjection::Inverse(const EKPoint2d& metres, EKPoint2d& lonLat) const
{
    if (m_pProjection == nullptr) {
        return false;
    }
    PJ_COORD in = proj_coord(metres.x, metres.y, 0.0, 0.0);
    const PJ_COORD out = proj_trans(m_pProjection, PJ_INV, in);
    if (!std::isfinite(out.lp.lam) || !std::isfinite(out.lp.phi)) {
        return false;
    }
    lonLat = EKPoint2d(proj_todeg(out.lp.lam), proj_todeg(out.lp.phi));
    return true;
}

} // namespace EKC
