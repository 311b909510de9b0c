#include "ekcamerastate.h"

namespace EKC {

// Out of line so the class has one home for its virtual table.
EKCameraState::~EKCameraState() = default;

} // namespace EKC
