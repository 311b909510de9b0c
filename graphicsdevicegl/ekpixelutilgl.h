// EKPixelUtilGL: the GL forms of the engine's pixel formats, and mip-map counts.
#pragma once

#include "ekpixelformat.h"

namespace EKC {

// Static conversions between enumPixelFormat and the GL enumerants of an upload (internal
// format, pixel format, pixel type). 0 means "no GL form".
class EKPixelUtilGL
{
public:
    // The bool arguments are ignored.
    static unsigned int getGLInternalFormat(enumPixelFormat format, bool);
    // getGLInternalFormat, or GL_RGBA8 when that has none.
    static unsigned int getClosestGLInternalFormat(enumPixelFormat format, bool);
    static unsigned int getGLOriginFormat(enumPixelFormat format);
    static unsigned int getGLOriginDataType(enumPixelFormat format);
    // The pixel format of a GL internal format; 13 for any format without one.
    static enumPixelFormat getClosestDUVFormat(unsigned int glInternalFormat);
    // Levels of a full mip-map chain down to 1 × 1 × 1; 0 when any size is 0. The format is
    // ignored.
    static unsigned int getMaxMipmaps(unsigned int width, unsigned int height, unsigned int depth,
                                      enumPixelFormat format);
    // Sizes that are not powers of two are used as they come.
    static unsigned int optionalPO2(unsigned int n) { return n; }
};

} // namespace EKC
