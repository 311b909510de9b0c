#include "ekeditrenderer.h"

namespace EKC {

bool EKEditRenderer::_useSnapping = false;

} // namespace EKC
