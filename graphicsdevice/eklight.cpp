/*
 * Defines the light's defaulted constructor and destructor; a new light keeps its declared initial
 * values.
 */
#include "eklight.h"

namespace EKC {

EKLight::EKLight() = default;

EKLight::~EKLight() = default;

} // namespace EKC
