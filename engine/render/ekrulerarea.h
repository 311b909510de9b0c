// EKRulerArea: the area ruler (projected, ground and spatial area with the perimeter).
#pragma once

#include "ekruler.h"

namespace EKC {

// Measure modes: 0 projected (horizontal area on the sphere), 1 ground (surface of the terrain
// inside), 2 spatial (area of the polygon through the points in space). Ends on a double click
// with three or more points.
class EKRulerArea : public EKRuler
{
public:
    using EKRuler::EKRuler;

    // The mode's area in m² of the ring through points (closed implicitly).
    double Compute(const std::vector<EKPoint3d>& points) const;
    // The ring's length in the mode's sense (along the terrain in mode 1, straight in 2, else
    // along great circles).
    double ComputePerimeter(const std::vector<EKPoint3d>& points) const;
    std::string FormatValue(double squareMetres) const override { return FormatArea(squareMetres, GetUnitMode()); }

    bool m_bShowArea = true;
    bool m_bShowPerimeter = true;

protected:
    int GetEndPointCount() const override { return 0; }
    int GetMinPointCount() const override { return 3; }
    double Measure(const std::vector<EKPoint3d>& points, std::string& label) const override;
    void AddShapes(const EKDrawContext& context, const std::vector<EKPoint3d>& points,
                   EKMeasureShapes& shapes) const override;

private:
    double GroundArea(const std::vector<EKPoint3d>& points) const;
};

} // namespace EKC
