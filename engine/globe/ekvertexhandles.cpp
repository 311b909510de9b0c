#include "ekvertexhandles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ekdrawcontext.h"
#include "ekgeometry.h"
#include "ekgraphicsdevice.h"
#include "ekspherecamera.h"

namespace EKC {

namespace {

constexpr int kDotSize = 8;

} // namespace

void EKVertexHandles::Set(std::vector<EKPoint3d> points, int altitudeMode)
{
    m_points = std::move(points);
    m_nAltitudeMode = altitudeMode;
    m_moved.clear();
    m_bPlaced = false;
}

void EKVertexHandles::Clear()
{
    m_points.clear();
    m_world.clear();
    m_moved.clear();
    m_bPlaced = false;
}

void EKVertexHandles::Move(size_t index, const EKPoint3d& point)
{
    if (index >= m_points.size())
        return;
    m_points[index] = point;
    m_moved.push_back(index);
}

void EKVertexHandles::Place(const EKDrawContext& context)
{
    const double ground = m_nAltitudeMode != EKGeometry::ALTITUDE_ABSOLUTE
                              ? context.GetGroundHeight(m_points[0].x, m_points[0].y)
                              : 0.0;
    auto place = [&](size_t i) {
        m_world[i] = context.ToWorld(m_points[i].x, m_points[i].y, m_points[i].z, m_nAltitudeMode);
    };
    if (m_bPlaced && m_world.size() == m_points.size() && context.GetExaggeration() == m_dPlacedExaggeration &&
        ground == m_dPlacedGround) {
        for (size_t i : m_moved)
            place(i);
        m_moved.clear();
        return;
    }
    m_moved.clear();
    m_world.resize(m_points.size());
    for (size_t i = 0; i < m_points.size(); ++i)
        place(i);
    m_bPlaced = true;
    m_dPlacedExaggeration = context.GetExaggeration();
    m_dPlacedGround = ground;
}

void EKVertexHandles::Draw(const EKDrawContext& context)
{
    EKGraphicsDevice* device = context.GetDevice();
    if (!device || m_points.empty() || context.IsCollectOnly())
        return;
    Place(context);
    const int width = std::max(context.GetWidth(), 0), height = std::max(context.GetHeight(), 0);
    // Pixels of the widget that a dot drawn this frame covers.
    m_covered.assign((size_t)width * (size_t)height, 0);
    m_quads.clear();
    for (const EKVec3d& world : m_world) {
        EKPoint2d pixel;
        if (context.IsBehindHorizon(world) || !context.ToScreen(world, pixel))
            continue;
        const long left = std::lround(pixel.x) - kDotSize / 2, top = std::lround(pixel.y) - kDotSize / 2;
        const long x0 = std::max(left, 0L), x1 = std::min(left + kDotSize, (long)width);
        const long y0 = std::max(top, 0L), y1 = std::min(top + kDotSize, (long)height);
        if (x0 >= x1 || y0 >= y1)
            continue;
        // The dots are alike and opaque: one over pixels drawn already adds nothing.
        bool adds = false;
        for (long y = y0; y < y1 && !adds; ++y)
            adds = std::memchr(&m_covered[(size_t)y * width + x0], 0, (size_t)(x1 - x0)) != nullptr;
        if (!adds)
            continue;
        for (long y = y0; y < y1; ++y)
            std::memset(&m_covered[(size_t)y * width + x0], 1, (size_t)(x1 - x0));
        EKScreenQuad quad;
        quad.left = (float)left;
        quad.top = (float)top;
        quad.right = quad.left + kDotSize;
        quad.bottom = quad.top + kDotSize;
        quad.colour = EKColor3(1.0f, 1.0f, 1.0f, 1.0f);
        m_quads.push_back(quad);
    }
    EKViewport* viewport = context.GetCamera() ? context.GetCamera()->GetViewport() : nullptr;
    device->RenderScreenQuads(viewport, nullptr, m_quads.data(), (int)m_quads.size());
}

} // namespace EKC
