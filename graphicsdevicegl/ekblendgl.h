// Source-alpha blending, the blend every translucent drawing of the device switches on.
#pragma once

#include <epoxy/gl.h>

namespace EKC {

inline void BlendSourceAlpha()
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

} // namespace EKC
