#include "ekgeomodellod.h"

namespace EKC {

EKGeoModelLOD::~EKGeoModelLOD() = default;

} // namespace EKC
