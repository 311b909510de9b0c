// EKSupportGLInfo: the OpenGL version and renderer the machine offers.
#pragma once

#include "ekstring.h"

namespace EKC {

// Asks a short-lived context: through GLX when an X display is set, else a surfaceless EGL one,
// so no window is needed.
class EKSupportGLInfo
{
public:
    // version: GL_VERSION up to its first blank; card: the whole GL_RENDERER. False with both
    // empty when no context can be made.
    static bool GetGLVersion(EKString& version, EKString& card);
};

} // namespace EKC
