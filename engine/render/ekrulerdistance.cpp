/*
 * Measures a chain of points along the terrain, straight through space or horizontally, or
 * resolves two points into a slant triangle. Compute picks the method by measure mode, and Measure
 * adds the label text. AddShapes draws the same chain or triangle, also for an unfinished
 * measurement whose last point is the mouse.
 */
#include "ekrulerdistance.h"

#include <cmath>

#include "ekdrawcontext.h"
#include "ekgeomeasure.h"
#include "ekggrid.h"
#include "ekmeasureshapes.h"

namespace EKC {

namespace {

// Ground distance reads the terrain this many times per span.
const int kGroundPieces = 200;
const EKColor3 kYellow(1.0f, 1.0f, 0.0f, 1.0f);
const float kLineWidth = 2.0f;

} // namespace

// The horizontal part comes from its own calculation, not from slant and height by Pythagoras.
void EKRulerDistance::ComputeTriangle(const EKPoint3d& a, const EKPoint3d& b, double& slant, double& horizontal,
                                      double& height)
{
    slant = (EKGeoMeasure::ToWorld(b) - EKGeoMeasure::ToWorld(a)).Length();
    horizontal = EKGeoMeasure::Horizontal(a, b);
    height = std::fabs(b.z - a.z);
}

double EKRulerDistance::Compute(const std::vector<EKPoint3d>& points) const
{
    const int n = (int)points.size();
    if (n < 2)
        return 0.0;
    switch (GetMeasureMode()) {
    case 0: {
        // Without a terrain grid there is no ground to follow, so the projected length stands in.
        if (!m_pGrid)
            return EKGeoMeasure::ProjectedLength(points.data(), n);
        return EKGeoMeasure::GroundLength(points.data(), n, *m_pGrid, 0.0, kGroundPieces);
    }
    case 2:
        return EKGeoMeasure::ProjectedLength(points.data(), n);
    case 3: {
        double slant = 0.0, horizontal = 0.0, height = 0.0;
        // Further points are ignored in this mode.
        ComputeTriangle(points[0], points[1], slant, horizontal, height);
        return slant;
    }
    // Mode 1 lands here, and so does any value outside 0 to 3.
    default:
        return EKGeoMeasure::SpatialLength(points.data(), n);
    }
}

double EKRulerDistance::Measure(const std::vector<EKPoint3d>& points, std::string& label) const
{
    label.clear();
    if (GetMeasureMode() != 3) {
        const double distance = Compute(points);
        if (m_bShowSpaceDistance)
            label = FormatValue(distance);
        return distance;
    }
    double slant = 0.0, horizontal = 0.0, height = 0.0;
    // Reading two points is sound here because Finish demands a minimum of two.
    ComputeTriangle(points[0], points[1], slant, horizontal, height);
    // Puts a line break before every line but the first, so hidden values leave no blank lines.
    auto line = [&label](const char* caption, const std::string& value) {
        label += (label.empty() ? "" : "\n") + std::string(caption) + value;
    };
    if (m_bShowSpaceDistance)
        line("斜距：", FormatValue(slant));
    if (m_bShowHorizontalDistance)
        line("水平距离：", FormatValue(horizontal));
    if (m_bShowHeightDifference)
        line("高度差：", FormatValue(height));
    // The slant is the main value, whichever lines are shown.
    return slant;
}

void EKRulerDistance::AddShapes(const EKDrawContext& context, const std::vector<EKPoint3d>& points,
                                EKMeasureShapes& shapes) const
{
    if (points.size() < 2)
        return;
    const int mode = GetMeasureMode();
    if (mode != 3) {
        // Ground and projected distances lie on the terrain, spatial ones go straight.
        shapes.AddLine(PlaceLine(context, points, mode != 1), kYellow, kLineWidth);
        return;
    }
    // The slant line and the two legs of its right angle.
    const EKPoint3d& a = points[0];
    const EKPoint3d& b = points[1];
    const EKPoint3d& low = a.z <= b.z ? a : b;
    const EKPoint3d& high = a.z <= b.z ? b : a;
    // The corner lies at the lower height beneath the higher point. With heights 100 and 250 it
    // sits at 100, leaving a vertical leg of 150; at equal heights that leg shrinks to nothing.
    const EKPoint3d corner(high.x, high.y, low.z);
    shapes.AddLine(PlaceLine(context, {a, b}, false), kYellow, kLineWidth);
    shapes.AddLine(PlaceLine(context, {low, corner, high}, false), kYellow, kLineWidth);
}

} // namespace EKC
