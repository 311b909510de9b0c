/*
 * Draws the edit handles as square dots merged into few rectangles. Set and Move only record
 * points; Draw calls Place to bring the world positions up to date, stamps each visible dot into a
 * byte mask of the widget, then turns the mask into quads for one device call. m_bPlaced and
 * m_moved tell Place whether all points or just the moved ones need converting.
 */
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

// Pending moves are dropped because their indexes belong to the old list; clearing m_bPlaced makes
// the next Draw convert every point.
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
    // An index may be listed twice after repeated moves; Place then just converts it again.
    m_moved.push_back(index);
}

// Needs at least one point, which Draw checks first, as the ground is sampled under point 0.
void EKVertexHandles::Place(const EKDrawContext& context)
{
    // Absolute heights do not depend on the ground, so a constant 0 keeps terrain changes from
    // forcing a full pass.
    const double ground = m_nAltitudeMode != EKGeometry::ALTITUDE_ABSOLUTE
                              ? context.GetGroundHeight(m_points[0].x, m_points[0].y)
                              : 0.0;
    auto place = [&](size_t i) {
        m_world[i] = context.ToWorld(m_points[i].x, m_points[i].y, m_points[i].z, m_nAltitudeMode);
    };
    if (m_bPlaced && m_world.size() == m_points.size() && context.GetExaggeration() == m_dPlacedExaggeration &&
        ground == m_dPlacedGround) {
        // Nothing shared has changed, so dragging one handle of a long ring costs one conversion
        // per recorded move.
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
    const long width = std::max(context.GetWidth(), 0), height = std::max(context.GetHeight(), 0);
    // The dots are alike and opaque: what shows is the set of widget pixels they cover.
    m_covered.assign((size_t)width * (size_t)height, 0);
    // The box starts inverted: if no dot is visible, the row loop below never runs and no quads
    // are made.
    long minX = width, maxX = 0, minY = height, maxY = 0;
    for (const EKVec3d& world : m_world) {
        EKPoint2d pixel;
        if (context.IsBehindHorizon(world) || !context.ToScreen(world, pixel))
            continue;
        // A dot centred on pixel 100 covers 96 to 103; the right and bottom bounds are exclusive.
        const long left = std::lround(pixel.x) - kDotSize / 2, top = std::lround(pixel.y) - kDotSize / 2;
        const long x0 = std::max(left, 0L), x1 = std::min(left + kDotSize, width);
        const long y0 = std::max(top, 0L), y1 = std::min(top + kDotSize, height);
        // Dots wholly outside the widget must not reach the mask or widen the box.
        if (x0 >= x1 || y0 >= y1)
            continue;
        for (long y = y0; y < y1; ++y)
            std::memset(&m_covered[(size_t)(y * width + x0)], 1, (size_t)(x1 - x0));
        minX = std::min(minX, x0);
        maxX = std::max(maxX, x1);
        minY = std::min(minY, y0);
        maxY = std::max(maxY, y1);
    }
    // Drawn as runs of covered pixels per row, a run going on down while the rows below repeat
    // it: a dense ring's thousands of overlapping dots become a few rectangles.
    m_quads.clear();
    m_open.clear();
    // Holds this row's rectangles as indexes, since m_quads may reallocate while it grows.
    std::vector<size_t> open;
    for (long y = minY; y < maxY; ++y) {
        const unsigned char* row = &m_covered[(size_t)(y * width)];
        open.clear();
        size_t above = 0;
        for (long x = minX; x < maxX;) {
            if (!row[x]) {
                ++x;
                continue;
            }
            long end = x;
            while (end < maxX && row[end])
                ++end;
            // Runs and m_open both go left to right, so this cursor never has to move back.
            while (above < m_open.size() && m_quads[m_open[above]].left < (float)x)
                ++above;
            // Only a run with the same two edges extends a rectangle. Dots centred at (100, 50)
            // and (102, 52) give three: x 96 to 104 for rows 46 and 47, 96 to 106 for rows 48 to
            // 53, and 98 to 106 for rows 54 and 55.
            if (above < m_open.size() && m_quads[m_open[above]].left == (float)x &&
                m_quads[m_open[above]].right == (float)end) {
                m_quads[m_open[above]].bottom = (float)(y + 1);
                open.push_back(m_open[above]);
            } else {
                EKScreenQuad quad;
                quad.left = (float)x;
                quad.top = (float)y;
                quad.right = (float)end;
                quad.bottom = (float)(y + 1);
                quad.colour = EKColor3(1.0f, 1.0f, 1.0f, 1.0f);
                open.push_back(m_quads.size());
                m_quads.push_back(quad);
            }
            x = end;
        }
        // An empty row leaves m_open empty, so no rectangle grows across a gap.
        m_open.swap(open);
    }
    EKViewport* viewport = context.GetCamera() ? context.GetCamera()->GetViewport() : nullptr;
    device->RenderScreenQuads(viewport, nullptr, m_quads.data(), (int)m_quads.size());
}

} // namespace EKC
