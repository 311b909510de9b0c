// Terrains given by formulas of the distance east of a meridian on the equator, for the
// measuring and analysis tests.
#pragma once

#include <functional>

#include "ekpoint.h"

namespace AnalyticTerrain {

// The meridian the formulas measure from.
constexpr double kWest = 10.0;
constexpr double kRadius = 6378137.0;
constexpr double kDegree = 3.14159265358979323846 / 180.0;

// Metres east of the meridian along the equator (the analyses' great circles there).
inline double EastOf(double lon)
{
    return (lon - kWest) * kDegree * kRadius;
}

// The point x metres east and y metres north of (kWest, 0), at height z.
inline EKC::EKPoint3d At(double x, double y = 0.0, double z = 0.0)
{
    return EKC::EKPoint3d(kWest + x / (kDegree * kRadius), y / (kDegree * kRadius), z);
}

// A height function of the distance east, for EKGGrid::SetHeightProvider.
inline std::function<double(double, double)> Of(std::function<double(double)> heightOfEast)
{
    return [heightOfEast](double lon, double) { return heightOfEast(EastOf(lon)); };
}

} // namespace AnalyticTerrain
