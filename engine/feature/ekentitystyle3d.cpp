/*
 * Defines the model style's defaulted destructor outside the header.
 */
#include "ekentitystyle3d.h"

namespace EKC {

EKEntityStyle3D::~EKEntityStyle3D() = default;

} // namespace EKC
