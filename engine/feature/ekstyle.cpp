/*
 * Defines the virtual destructors through which styles are deleted by base pointer.
 */
#include "ekstyle.h"

namespace EKC {

EKStyle::~EKStyle() = default;

EKStyle3D::~EKStyle3D() = default;

} // namespace EKC
