/*
 * Defines the line style's virtual destructor outside the header.
 */
#include "eksimplelinestyle3d.h"

namespace EKC {

EKSimpleLineStyle3D::~EKSimpleLineStyle3D() = default;

} // namespace EKC
