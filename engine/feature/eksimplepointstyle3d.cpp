/*
 * Defines the point style's virtual destructor outside the header.
 */
#include "eksimplepointstyle3d.h"

namespace EKC {

EKSimplePointStyle3D::~EKSimplePointStyle3D() = default;

} // namespace EKC
