/*
 * Covers a polygon ring with square cells and lists those whose centre lies inside. Build checks
 * the ring, projects it into a plane in metres, derives the cell size from the area and scans the
 * grid row by row. The position getters go back through the same projection, so they may be called
 * only after a Build that returned true.
 */
#include "ekpolygongrid.h"

#include <algorithm>
#include <cmath>

#include "eklocalprojection.h"

namespace EKC {

namespace {

const double kMaxBoundingCells = 16e6;

} // namespace

EKPolygonGrid::EKPolygonGrid() = default;
EKPolygonGrid::~EKPolygonGrid() = default;

bool EKPolygonGrid::Build(const EKPoint3d* ring, int count, double minCell, double targetCells)
{
    m_inside.clear();
    m_nColumns = m_nRows = 0;
    m_dArea = 0.0;
    if (count < 3)
        return false;
    std::vector<EKPoint3d> distinct;
    double west = ring[0].x, east = west, south = ring[0].y, north = south;
    for (int i = 0; i < count; ++i) {
        const EKPoint3d& p = ring[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
        // Three distinct points settle the question, so collecting stops there. A ring A, B, A
        // passes the count test but has two distinct points and is refused below.
        if (distinct.size() < 3 &&
            std::none_of(distinct.begin(), distinct.end(),
                         [&](const EKPoint3d& q) { return q.x == p.x && q.y == p.y; }))
            distinct.push_back(p);
        west = std::min(west, p.x);
        east = std::max(east, p.x);
        south = std::min(south, p.y);
        north = std::max(north, p.y);
    }
    if (distinct.size() < 3)
        return false;
    m_pProjection = std::make_unique<EKLocalProjection>(EKLocalProjection::EQUAL_AREA, (west + east) / 2,
                                                        (south + north) / 2);
    if (!m_pProjection->IsValid())
        return false;
    // The ring in its original order, closed, in metres.
    std::vector<EKPoint2d> plane;
    for (int i = 0; i < count; ++i) {
        EKPoint2d p;
        if (!m_pProjection->Forward(ring[i], p))
            return false;
        plane.push_back(p);
    }
    double twice = 0.0, x0 = plane[0].x, x1 = x0, y0 = plane[0].y, y1 = y0;
    for (size_t i = 0, j = plane.size() - 1; i < plane.size(); j = i++) {
        // Summing over the edges gives twice the area, with a sign that depends on the ring's
        // direction; the absolute value below makes both directions equal.
        twice += (plane[j].x - plane[i].x) * (plane[j].y + plane[i].y);
        x0 = std::min(x0, plane[i].x);
        x1 = std::max(x1, plane[i].x);
        y0 = std::min(y0, plane[i].y);
        y1 = std::max(y1, plane[i].y);
    }
    m_dArea = std::fabs(twice) / 2.0;
    // Written as a negation so that a NaN area is refused too.
    if (!(m_dArea > 0.0))
        return false;

    // An area of 10000 with 100 target cells gives a side of 10, unless minCell is larger.
    m_dCell = std::max(minCell, std::sqrt(m_dArea / std::max(targetCells, 1.0)));
    // A bounding box of 8000 by 8000 metres, for instance, raises the side to at least 2.
    m_dCell = std::max(m_dCell, std::sqrt((x1 - x0) * (y1 - y0) / kMaxBoundingCells));
    m_dX0 = x0;
    m_dY0 = y0;
    m_nColumns = std::max(1, int(std::ceil((x1 - x0) / m_dCell)));
    m_nRows = std::max(1, int(std::ceil((y1 - y0) / m_dCell)));

    // Even-odd scan along each row's centre line.
    std::vector<double> crossings;
    for (int row = 0; row < m_nRows; ++row) {
        const double yc = m_dY0 + (row + 0.5) * m_dCell;
        crossings.clear();
        for (size_t i = 0, j = plane.size() - 1; i < plane.size(); j = i++) {
            const EKPoint2d& a = plane[j];
            const EKPoint2d& b = plane[i];
            // An end exactly on the line counts as below it, so a ring passing through a vertex is
            // counted once. Level edges never pass the test, which keeps the division below from
            // dividing by zero.
            if ((a.y > yc) != (b.y > yc))
                crossings.push_back(a.x + (yc - a.y) / (b.y - a.y) * (b.x - a.x));
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
            // A centre on the left crossing is in, one on the right crossing is out. With cell
            // side 10 and crossings 12 and 35 from the grid's edge, first is 1 and last is 2, for
            // centres 15 and 25.
            const int first = std::max(0, int(std::ceil((crossings[k] - m_dX0) / m_dCell - 0.5)));
            const int last = std::min(m_nColumns - 1, int(std::ceil((crossings[k + 1] - m_dX0) / m_dCell - 0.5)) - 1);
            for (int col = first; col <= last; ++col)
                m_inside.push_back(int64_t(row) * m_nColumns + col);
        }
    }
    return true;
}

EKPoint2d EKPolygonGrid::ToLonLat(double x, double y) const
{
    EKPoint2d lonLat;
    m_pProjection->Inverse(EKPoint2d(x, y), lonLat);
    return lonLat;
}

EKPoint2d EKPolygonGrid::GetCellCentre(int64_t cell) const
{
    // Undoes the numbering made in Build: with 10 columns, cell 37 is row 3, column 7.
    const int64_t row = cell / m_nColumns, col = cell % m_nColumns;
    return ToLonLat(m_dX0 + (double(col) + 0.5) * m_dCell, m_dY0 + (double(row) + 0.5) * m_dCell);
}

EKPoint2d EKPolygonGrid::GetNode(int col, int row) const
{
    return ToLonLat(m_dX0 + col * m_dCell, m_dY0 + row * m_dCell);
}

} // namespace EKC
