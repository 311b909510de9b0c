/*
 * Translates between the engine's pixel formats and the GL enumerants through one table, and
 * counts mip-map levels. The forward lookups go through FormOf, which turns any value outside the
 * table into an all-zero form, so they need no range checks of their own. The way back is a
 * separate switch that has to be kept in step with the table by hand. No GL call is made here, so
 * no context is needed.
 */
#include "ekpixelutilgl.h"

#include <epoxy/gl.h>

namespace EKC {

namespace {

// One row of the table. The fields are filled independently: entry 4 has an internal format but no
// pixel format, entry 14 the reverse, and the compressed entries have no type. A non-zero value in
// one field therefore says nothing about the others.
struct GLPixelForm
{
    GLenum internal;
    GLenum format;
    GLenum type;
};

// Indexed by enumPixelFormat; values past the end have no GL form.
const GLPixelForm kGLForms[] = {
    /*  0 */ {0, 0, 0},
    /*  1 */ {GL_LUMINANCE8, GL_LUMINANCE, GL_UNSIGNED_BYTE},
    /*  2 */ {GL_LUMINANCE16, GL_LUMINANCE, GL_UNSIGNED_SHORT},
    /*  3 */ {GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE},
    /*  4 */ {GL_LUMINANCE4_ALPHA4, 0, 0},
    /*  5 */ {GL_LUMINANCE8_ALPHA8, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE},
    /*  6 */ {GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
    /*  7 */ {GL_RGB5, GL_BGR, GL_UNSIGNED_SHORT_5_6_5},
    /*  8 */ {GL_R3_G3_B2, GL_RGB, GL_UNSIGNED_BYTE_3_3_2},
    /*  9 */ {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV},
    /* 10 */ {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV},
    /* 11 */ {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE},
    /* 12 */ {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE},
    /* 13 */ {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE},
    /* 14 */ {0, GL_RGBA, GL_UNSIGNED_BYTE},
    /* 15 */ {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8},
    /* 16 */ {0, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8},
    /* 17 */ {GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE},
    /* 18 */ {GL_RGB8, GL_RGBA, GL_UNSIGNED_BYTE},
    /* 19 */ {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE},
    /* 20 */ {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE},
    /* 21 */ {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE},
    /* 22 */ {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE},
    /* 23 */ {GL_RGB10_A2, GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV},
    /* 24 */ {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV},
    /* 25 */ {0, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 0},
    /* 26 */ {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0},
    /* 27 */ {0, 0, 0},
    /* 28 */ {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0},
    /* 29 */ {0, 0, 0},
    /* 30 */ {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0},
    /* 31 */ {GL_LUMINANCE16F_ARB, GL_LUMINANCE, GL_HALF_FLOAT},
    /* 32 */ {GL_RGB16F_ARB, GL_RGB, GL_HALF_FLOAT},
    /* 33 */ {GL_RGBA16F_ARB, GL_RGBA, GL_HALF_FLOAT},
    /* 34 */ {GL_LUMINANCE32F_ARB, GL_LUMINANCE, GL_FLOAT},
    /* 35 */ {GL_RGB32F_ARB, GL_RGB, GL_FLOAT},
    /* 36 */ {GL_RGBA32F_ARB, GL_RGBA, GL_FLOAT},
    /* 37 */ {GL_LUMINANCE_ALPHA16F_ARB, GL_LUMINANCE_ALPHA, GL_HALF_FLOAT},
    /* 38 */ {GL_LUMINANCE_ALPHA32F_ARB, GL_LUMINANCE_ALPHA, GL_FLOAT},
    /* 39 */ {GL_DEPTH_COMPONENT24, 0, 0},
    /* 40 */ {0, 0, 0},
    /* 41 */ {0, 0, 0},
    /* 42 */ {GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT},
    /* 43 */ {GL_LUMINANCE16_ALPHA16, GL_LUMINANCE_ALPHA, GL_UNSIGNED_SHORT},
    /* 44 */ {GL_RGB16, GL_RGB, GL_UNSIGNED_SHORT},
};
// Catches a format added without a row, but checks only the number of rows; their order must be
// kept by hand, because the position is the key.
static_assert(sizeof(kGLForms) / sizeof(kGLForms[0]) == EKPF_SHORT_RGB + 1, "one entry per value 0-44");

const GLPixelForm& FormOf(enumPixelFormat format)
{
    // Static, so the returned reference stays valid after the call.
    static const GLPixelForm kNone = {0, 0, 0};
    const int value = int(format);
    const int count = int(sizeof(kGLForms) / sizeof(kGLForms[0]));
    return (value >= 0 && value < count) ? kGLForms[value] : kNone;
}

} // namespace

unsigned int EKPixelUtilGL::getGLInternalFormat(enumPixelFormat format, bool)
{
    return FormOf(format).internal;
}

// Entries such as 14, 16 and 25, which have a pixel format but no internal format, get the
// fallback here, while getGLInternalFormat returns 0 for them.
unsigned int EKPixelUtilGL::getClosestGLInternalFormat(enumPixelFormat format, bool)
{
    const GLenum internal = FormOf(format).internal;
    return internal != 0 ? internal : GLenum(GL_RGBA8);
}

unsigned int EKPixelUtilGL::getGLOriginFormat(enumPixelFormat format)
{
    return FormOf(format).format;
}

unsigned int EKPixelUtilGL::getGLOriginDataType(enumPixelFormat format)
{
    return FormOf(format).type;
}

// Not an exact inverse of the table. Entries 11, 12 and 17 to 20 all use GL_RGB8, so a format sent
// there and back can come out as a different one. Likewise GL_LUMINANCE4_ALPHA4 shares its result
// with GL_LUMINANCE8_ALPHA8, and both DXT1 forms give the one with alpha. GL_RGBA8 has no case of
// its own and takes the default.
enumPixelFormat EKPixelUtilGL::getClosestDUVFormat(unsigned int glInternalFormat)
{
    switch (glInternalFormat)
    {
    case GL_R3_G3_B2: return EKPF_R3G3B2;
    case GL_ALPHA8: return EKPF_A8;
    case GL_LUMINANCE8: return EKPF_L8;
    case GL_LUMINANCE16: return EKPF_L16;
    case GL_LUMINANCE4_ALPHA4:
    case GL_LUMINANCE8_ALPHA8: return EKPF_L8A8;
    case GL_LUMINANCE16_ALPHA16: return EKPF_SHORT_LA;
    case GL_RGB5: return EKPF_R5G6B5;
    case GL_RGB8: return EKPF_B8G8R8X8;
    case GL_RGB16: return EKPF_SHORT_RGB;
    case GL_RGBA4: return EKPF_A4R4G4B4;
    case GL_RGB5_A1: return EKPF_A1R5G5B5;
    case GL_RGB10_A2: return EKPF_A2R10G10B10;
    case GL_RGBA16: return EKPF_SHORT_RGBA;
    case GL_COMPRESSED_RGB_S3TC_DXT1_EXT:
    case GL_COMPRESSED_RGBA_S3TC_DXT1_EXT: return EKPF_DXT1A;
    case GL_COMPRESSED_RGBA_S3TC_DXT3_EXT: return EKPF_DXT3;
    case GL_COMPRESSED_RGBA_S3TC_DXT5_EXT: return EKPF_DXT5;
    case GL_RGBA32F_ARB: return EKPF_FLOAT32_RGBA;
    case GL_RGB32F_ARB: return EKPF_FLOAT32_RGB;
    case GL_LUMINANCE32F_ARB: return EKPF_FLOAT32_L;
    case GL_LUMINANCE_ALPHA32F_ARB: return EKPF_FLOAT32_LA;
    case GL_RGBA16F_ARB: return EKPF_FLOAT16_RGBA;
    case GL_RGB16F_ARB: return EKPF_FLOAT16_RGB;
    case GL_LUMINANCE16F_ARB: return EKPF_FLOAT16_L;
    case GL_LUMINANCE_ALPHA16F_ARB: return EKPF_FLOAT16_LA;
    default: return EKPF_B8G8R8A8;
    }
}

unsigned int EKPixelUtilGL::getMaxMipmaps(unsigned int width, unsigned int height, unsigned int depth,
                                          enumPixelFormat)
{
    // A size of 0 would never reach 1, and the loop below would not end.
    if (width == 0 || height == 0 || depth == 0)
        return 0;
    unsigned int levels = 0;
    // Counts halving rounds until all three sizes are 1; a size already at 1 stays there while the
    // others shrink, and odd sizes round down. 256 x 64 x 1 takes 8 rounds, set by the largest
    // size, and 5 x 1 x 1 goes 2, 1 and takes 2. The body runs before the test, so 1 x 1 x 1 gives
    // 1.
    do
    {
        width = width > 1 ? width / 2 : width;
        height = height > 1 ? height / 2 : height;
        depth = depth > 1 ? depth / 2 : depth;
        ++levels;
    } while (width != 1 || height != 1 || depth != 1);
    return levels;
}

} // namespace EKC
