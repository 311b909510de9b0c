#include "ekshaderparam.h"

namespace EKC {

EKShaderParam::~EKShaderParam() = default;

} // namespace EKC
