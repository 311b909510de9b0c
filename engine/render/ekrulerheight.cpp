/*
 * Measures the height difference of two points and draws it as a vertical line with a level one
 * across to the higher point. The base ruler finishes it on the second click, so Measure can rely
 * on two points.
 */
#include "ekrulerheight.h"

#include <cmath>

#include "ekgeomeasure.h"
#include "ekmeasureshapes.h"

namespace EKC {

namespace {

const EKColor3 kYellow(1.0f, 1.0f, 0.0f, 1.0f);
const float kLineWidth = 2.0f;

} // namespace

double EKRulerHeight::Compute(const EKPoint3d& first, const EKPoint3d& second) const
{
    return std::fabs(second.z - first.z);
}

double EKRulerHeight::Measure(const std::vector<EKPoint3d>& points, std::string& label) const
{
    const double height = Compute(points[0], points[1]);
    label = "高度差：" + FormatValue(height);
    // The straight distance is extra label text; the returned value remains the height difference.
    if (IsSpaceMeasure())
        label += "\n空间距离：" + FormatValue(EKGeoMeasure::SpatialLength(points.data(), 2));
    return height;
}

void EKRulerHeight::AddShapes(const EKDrawContext& context, const std::vector<EKPoint3d>& points,
                              EKMeasureShapes& shapes) const
{
    if (points.size() < 2)
        return;
    // Up from the lower point to the higher one's height, then across to it.
    const EKPoint3d& low = points[0].z <= points[1].z ? points[0] : points[1];
    const EKPoint3d& high = points[0].z <= points[1].z ? points[1] : points[0];
    // The corner stands above the lower point: heights 100 and 250 give a climb from 100 to 250
    // there, then the level line.
    shapes.AddLine(PlaceLine(context, {low, EKPoint3d(low.x, low.y, high.z), high}, false), kYellow, kLineWidth);
    // Drawn in click order, this is the direct line between the points.
    if (IsSpaceMeasure())
        shapes.AddLine(PlaceLine(context, {points[0], points[1]}, false), kYellow, kLineWidth);
}

} // namespace EKC
