// EKRulerDistance: the distance ruler (ground, spatial, projected and triangle measuring).
#pragma once

#include "ekruler.h"

namespace EKC {

// Measure modes: 0 ground (along the terrain, every 1/200 of each span), 1 spatial (straight in
// space), 2 projected (horizontal great circle), 3 triangle (slant, horizontal and height
// difference of two points). Modes 0–2 end on a double click, mode 3 on the second click.
class EKRulerDistance : public EKRuler
{
public:
    using EKRuler::EKRuler;

    // The mode's distance in metres (mode 3: the slant distance of the first two points).
    double Compute(const std::vector<EKPoint3d>& points) const;
    // Slant, horizontal and vertical distance between two points.
    static void ComputeTriangle(const EKPoint3d& a, const EKPoint3d& b, double& slant, double& horizontal,
                                double& height);
    std::string FormatValue(double metres) const override { return FormatLength(metres, GetUnitMode()); }

    // In modes 0–2 the first shows the mode's distance; mode 3 shows each of its three values.
    bool m_bShowSpaceDistance = true;
    bool m_bShowHorizontalDistance = true;
    bool m_bShowHeightDifference = true;

protected:
    int GetEndPointCount() const override { return GetMeasureMode() == 3 ? 2 : 0; }
    int GetMinPointCount() const override { return 2; }
    double Measure(const std::vector<EKPoint3d>& points, std::string& label) const override;
    void AddShapes(const EKDrawContext& context, const std::vector<EKPoint3d>& points,
                   EKMeasureShapes& shapes) const override;
};

} // namespace EKC
