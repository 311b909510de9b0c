/*
 * Anchors the factory's virtual destructor, so deletion through the base works.
 */
#include "ektexturecreator.h"

namespace EKC {

EKTextureCreator::~EKTextureCreator() = default;

} // namespace EKC
