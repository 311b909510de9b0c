// EKPolygonGrid: square cells over a geographic polygon in an equal-area metric frame.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ekpoint.h"

namespace EKC {

class EKLocalProjection;

// The polygon is projected around the centre of its bounds, so every cell covers the same true
// area; a cell belongs to the polygon when its centre lies inside (even-odd rule).
class EKPolygonGrid
{
public:
    EKPolygonGrid();
    ~EKPolygonGrid();
    EKPolygonGrid(const EKPolygonGrid&) = delete;
    EKPolygonGrid& operator=(const EKPolygonGrid&) = delete;

    // Cell side max(minCell, √(area / targetCells)), grown further when the bounding grid would
    // pass 16 million cells (thin diagonal polygons). False for fewer than 3 distinct points,
    // no area or a point the projection refuses.
    bool Build(const EKPoint3d* ring, int count, double minCell, double targetCells);

    double GetCellSize() const { return m_dCell; }
    double GetCellArea() const { return m_dCell * m_dCell; }
    // True area of the polygon in m².
    double GetArea() const { return m_dArea; }
    int GetColumns() const { return m_nColumns; }
    int GetRows() const { return m_nRows; }
    // Cells inside, as row × columns + column, row by row.
    const std::vector<int64_t>& GetInsideCells() const { return m_inside; }
    // Longitude/latitude of a cell's centre, and of a cell corner (0 ≤ col ≤ columns,
    // 0 ≤ row ≤ rows).
    EKPoint2d GetCellCentre(int64_t cell) const;
    EKPoint2d GetNode(int col, int row) const;

private:
    EKPoint2d ToLonLat(double x, double y) const;

    std::unique_ptr<EKLocalProjection> m_pProjection;
    double m_dCell = 0.0;
    double m_dArea = 0.0;
    double m_dX0 = 0.0;
    double m_dY0 = 0.0;
    int m_nColumns = 0;
    int m_nRows = 0;
    std::vector<int64_t> m_inside;
};

} // namespace EKC
