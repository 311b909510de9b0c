/*
 * Measures the ring through the clicked points and draws its outline and a translucent fill.
 * Measure combines Compute and ComputePerimeter into the label, and both choose their method by
 * the measure mode. Each closes the ring itself through Closed, so callers may pass it open. The
 * ground mode samples terrain heights on a grid of cells and adds up the tilted surface of those
 * inside.
 */
#include "ekrulerarea.h"

#include <cmath>
#include <limits>

#include "ekdrawcontext.h"
#include "ekgeomeasure.h"
#include "ekgeopolygon3d.h"
#include "ekggrid.h"
#include "ekmeasureshapes.h"
#include "ekpolygongrid.h"
#include "ekpolygontriangulator.h"

namespace EKC {

namespace {

// The ground area reads the terrain on about this many cells.
const double kGroundCells = 40000.0;
// Piece count handed to GroundLength for the perimeter in mode 1.
const int kGroundPieces = 200;
const EKColor3 kYellow(1.0f, 1.0f, 0.0f, 1.0f);
const EKColor3 kFill(1.0f, 1.0f, 0.0f, 0.3f);
const float kLineWidth = 2.0f;

// Compares x and y but not height; A, B, C becomes A, B, C, A, while an already closed ring or a
// single point comes back unchanged.
std::vector<EKPoint3d> Closed(const std::vector<EKPoint3d>& points)
{
    std::vector<EKPoint3d> ring = points;
    if (!ring.empty() && !(ring.front().x == ring.back().x && ring.front().y == ring.back().y))
        ring.push_back(ring.front());
    return ring;
}

} // namespace

double EKRulerArea::Compute(const std::vector<EKPoint3d>& points) const
{
    if (points.size() < 3)
        return 0.0;
    const std::vector<EKPoint3d> ring = Closed(points);
    if (GetMeasureMode() == 1)
        return GroundArea(ring);
    if (GetMeasureMode() == 2) {
        // Half the length of the vector area (Newell), relative to the first point.
        const EKVec3d origin = EKGeoMeasure::ToWorld(ring[0]);
        // For a flat unit square the cross products are 1, 1 and 0, giving 2 / 2 = 1. Opposite
        // windings differ just in the sign of the vector, which Length removes.
        EKVec3d sum;
        for (size_t i = 1; i + 1 < ring.size(); ++i)
            sum += (EKGeoMeasure::ToWorld(ring[i]) - origin).CrossProduct(EKGeoMeasure::ToWorld(ring[i + 1]) - origin);
        return sum.Length() / 2.0;
    }
    EKGeoPolygon3D polygon;
    polygon.Make(ring.data(), (int)ring.size());
    return polygon.GetArea();
}

// Returns 0 when the grid can't be built. Without a terrain grid the heights are 0 and the cells
// count flat.
double EKRulerArea::GroundArea(const std::vector<EKPoint3d>& ring) const
{
    EKPolygonGrid grid;
    if (!grid.Build(ring.data(), (int)ring.size(), 0.0, kGroundCells))
        return 0.0;
    const int columns = grid.GetColumns();
    const double c = grid.GetCellSize();
    // Corner heights, read once each.
    std::vector<double> nodes(size_t(columns + 1) * size_t(grid.GetRows() + 1),
                              std::numeric_limits<double>::quiet_NaN());
    // NaN marks a corner not read yet. Neighbouring cells share corners, so the cache spares
    // repeated terrain queries.
    auto node = [&](int col, int row) {
        double& h = nodes[size_t(row) * size_t(columns + 1) + size_t(col)];
        if (std::isnan(h)) {
            const EKPoint2d p = grid.GetNode(col, row);
            h = m_pGrid ? m_pGrid->GetHeight(p.x, p.y) : 0.0;
        }
        return h;
    };
    double area = 0.0;
    for (int64_t cell : grid.GetInsideCells()) {
        // Cells are numbered row by row: with 200 columns, cell 405 is row 2, column 5.
        const int row = int(cell / columns), col = int(cell % columns);
        const double h00 = node(col, row), h10 = node(col + 1, row), h01 = node(col, row + 1),
                     h11 = node(col + 1, row + 1);
        // Two triangles over the cell, split along its diagonal.
        const EKVec3d a(c, 0.0, h10 - h00), b(0.0, c, h01 - h00);
        // The second triangle is measured from the opposite corner. For c = 10 on level ground
        // both cross products have length 100, so the cell adds 100; a rise of 10 across the
        // columns makes each 141.4, and the cell adds 141.4.
        const EKVec3d d(-c, 0.0, h01 - h11), e(0.0, -c, h10 - h11);
        area += (a.CrossProduct(b).Length() + d.CrossProduct(e).Length()) / 2.0;
    }
    return area;
}

// Two points close to A, B, A, so the result is the way there and back. Mode 1 without a terrain
// grid falls through to the projected length.
double EKRulerArea::ComputePerimeter(const std::vector<EKPoint3d>& points) const
{
    if (points.size() < 2)
        return 0.0;
    const std::vector<EKPoint3d> ring = Closed(points);
    const int n = (int)ring.size();
    if (GetMeasureMode() == 1 && m_pGrid)
        return EKGeoMeasure::GroundLength(ring.data(), n, *m_pGrid, 0.0, kGroundPieces);
    if (GetMeasureMode() == 2)
        return EKGeoMeasure::SpatialLength(ring.data(), n);
    return EKGeoMeasure::ProjectedLength(ring.data(), n);
}

double EKRulerArea::Measure(const std::vector<EKPoint3d>& points, std::string& label) const
{
    const double area = Compute(points);
    label.clear();
    if (m_bShowArea)
        label = "面积：" + FormatValue(area);
    // Areas have their own unit modes; the perimeter is given in metres.
    if (m_bShowPerimeter)
        label += (label.empty() ? "" : "\n") + std::string("周长：") + FormatLength(ComputePerimeter(points), 0);
    // The area is returned even when both label parts are switched off.
    return area;
}

void EKRulerArea::AddShapes(const EKDrawContext& context, const std::vector<EKPoint3d>& points,
                            EKMeasureShapes& shapes) const
{
    if (points.size() < 2)
        return;
    const bool onGround = GetMeasureMode() != 2;
    // The rubber band closes the ring through the mouse as well.
    shapes.AddLine(PlaceLine(context, Closed(points), onGround), kYellow, kLineWidth);
    if (points.size() < 3)
        return;
    // Triangulation runs on x and y of the open point list. The world positions are pushed in the
    // same order, so the triangle indices fit both; if it fails, the outline is drawn alone.
    std::vector<std::vector<EKPoint2d>> rings(1);
    std::vector<EKVec3d> world;
    for (const EKPoint3d& p : points) {
        rings[0].emplace_back(p.x, p.y);
        world.push_back(onGround ? context.ToWorld(p.x, p.y, p.z, 0) : context.ToWorldAtRealHeight(p.x, p.y, p.z));
    }
    std::vector<uint32_t> triangles;
    if (EKPolygonTriangulator::Triangulate(rings, triangles))
        shapes.AddFaces(std::move(world), std::move(triangles), kFill);
}

} // namespace EKC
