#include "ekgeowater.h"

namespace EKC {

EKGeoWater::~EKGeoWater() = default;

} // namespace EKC
