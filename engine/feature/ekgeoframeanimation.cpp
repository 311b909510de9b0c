/*
 * Gives the frame animation's destructor its one definition, outside the header.
 */
#include "ekgeoframeanimation.h"

namespace EKC {

EKGeoFrameAnimation::~EKGeoFrameAnimation() = default;

} // namespace EKC
