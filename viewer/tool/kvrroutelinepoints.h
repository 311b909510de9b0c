#pragma once

#include "ekpoint.h"

#include <QString>

#include <vector>

namespace KVR {

// The points of a route line as the Tianditu drive answer writes it: "lon,lat;lon,lat;...;",
// each at height 0. An element that is not two numbers (the empty one after the closing ";"
// among them) is skipped rather than drawn at (0, 0).
std::vector<EKC::EKPoint3d> ReadRouteLinePoints(const QString& strLine);

} // namespace KVR
