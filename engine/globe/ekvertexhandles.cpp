#include "ekvertexhandles.h"

#include <algorithm>
#include <cmath>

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
    const int width = context.GetWidth(), height = context.GetHeight();
    m_taken.assign((size_t)std::max(width, 0) * (size_t)std::max(height, 0), false);
    m_quads.clear();
    for (const EKVec3d& world : m_world) {
        EKPoint2d pixel;
        if (context.IsBehindHorizon(world) || !context.ToScreen(world, pixel))
            continue;
        const long cx = std::lround(pixel.x), cy = std::lround(pixel.y);
        if (cx < -kDotSize || cy < -kDotSize || cx > width + kDotSize || cy > height + kDotSize)
            continue;
        if (cx >= 0 && cy >= 0 && cx < width && cy < height) {
            const size_t at = (size_t)cy * (size_t)width + (size_t)cx;
            if (m_taken[at])
                continue;
            m_taken[at] = true;
        }
        EKScreenQuad quad;
        quad.left = (float)(cx - kDotSize / 2);
        quad.top = (float)(cy - kDotSize / 2);
        quad.right = quad.left + kDotSize;
        quad.bottom = quad.top + kDotSize;
        quad.colour = EKColor3(1.0f, 1.0f, 1.0f, 1.0f);
        m_quads.push_back(quad);
    }
    EKViewport* viewport = context.GetCamera() ? context.GetCamera()->GetViewport() : nullptr;
    device->RenderScreenQuads(viewport, nullptr, m_quads.data(), (int)m_quads.size());
}

} // namespace EKC
