// EKRulerHeight: the height ruler (vertical difference of two points).
#pragma once

#include "ekruler.h"

namespace EKC {

// Ends on the second click; with SetSpaceMeasure(true) the label also gives the straight
// distance.
class EKRulerHeight : public EKRuler
{
public:
    using EKRuler::EKRuler;

    // The vertical difference of the two points in metres.
    double Compute(const EKPoint3d& first, const EKPoint3d& second) const;
    std::string FormatValue(double metres) const override { return FormatLength(metres, GetUnitMode()); }

protected:
    int GetEndPointCount() const override { return 2; }
    int GetMinPointCount() const override { return 2; }
    double Measure(const std::vector<EKPoint3d>& points, std::string& label) const override;
    void AddShapes(const EKDrawContext& context, const std::vector<EKPoint3d>& points,
                   EKMeasureShapes& shapes) const override;
};

} // namespace EKC
