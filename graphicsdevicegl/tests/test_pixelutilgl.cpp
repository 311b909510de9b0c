// GL forms of the engine's pixel formats and mip-map counts.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "ekpixelutilgl.h"

using namespace EKC;

// Pins down how engine pixel formats map to GL constants and back, and how many mip-map levels a
// texture size gives. Each test walks a table of expected values and calls static functions of
// EKPixelUtilGL, without opening a window or context. The way to GL is checked for the numeric
// values 0 to 46. The way back is a separate table, because several engine formats share one GL
// internal format and cannot all be recovered.
TEST(PixelUtilGL, FormatTable)
{
    struct Row
    {
        int value;
        unsigned internal, format, type, closest;
    };
    // Zero means that there is no GL counterpart. Each of the three lookups can lack one by
    // itself: 14 has an upload format but no internal format, 4 and 39 have the reverse, and the
    // compressed rows have no data type. The closest format equals the internal one where that
    // exists and is GL_RGBA8 otherwise, so it is never zero.
    const Row rows[] = {
        {0, 0, 0, 0, GL_RGBA8},
        {1, GL_LUMINANCE8, GL_LUMINANCE, GL_UNSIGNED_BYTE, GL_LUMINANCE8},
        {2, GL_LUMINANCE16, GL_LUMINANCE, GL_UNSIGNED_SHORT, GL_LUMINANCE16},
        {3, GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE, GL_ALPHA8},
        {4, GL_LUMINANCE4_ALPHA4, 0, 0, GL_LUMINANCE4_ALPHA4},
        {5, GL_LUMINANCE8_ALPHA8, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, GL_LUMINANCE8_ALPHA8},
        {6, GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, GL_RGB5},
        {7, GL_RGB5, GL_BGR, GL_UNSIGNED_SHORT_5_6_5, GL_RGB5},
        {8, GL_R3_G3_B2, GL_RGB, GL_UNSIGNED_BYTE_3_3_2, GL_R3_G3_B2},
        {9, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, GL_RGBA4},
        {10, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, GL_RGB5_A1},
        {11, GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, GL_RGB8},
        {12, GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, GL_RGB8},
        {13, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, GL_RGBA8},
        {14, 0, GL_RGBA, GL_UNSIGNED_BYTE, GL_RGBA8},
        {15, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8, GL_RGBA8},
        {16, 0, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8, GL_RGBA8},
        {17, GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE, GL_RGB8},
        {18, GL_RGB8, GL_RGBA, GL_UNSIGNED_BYTE, GL_RGB8},
        {19, GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, GL_RGB8},
        {20, GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, GL_RGB8},
        {21, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, GL_RGBA8},
        {22, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, GL_RGBA8},
        {23, GL_RGB10_A2, GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV, GL_RGB10_A2},
        {24, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, GL_RGB10_A2},
        {25, 0, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 0, GL_RGBA8},
        {26, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT},
        {27, 0, 0, 0, GL_RGBA8},
        {28, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT},
        {29, 0, 0, 0, GL_RGBA8},
        {30, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT},
        {31, GL_LUMINANCE16F_ARB, GL_LUMINANCE, GL_HALF_FLOAT, GL_LUMINANCE16F_ARB},
        {32, GL_RGB16F_ARB, GL_RGB, GL_HALF_FLOAT, GL_RGB16F_ARB},
        {33, GL_RGBA16F_ARB, GL_RGBA, GL_HALF_FLOAT, GL_RGBA16F_ARB},
        {34, GL_LUMINANCE32F_ARB, GL_LUMINANCE, GL_FLOAT, GL_LUMINANCE32F_ARB},
        {35, GL_RGB32F_ARB, GL_RGB, GL_FLOAT, GL_RGB32F_ARB},
        {36, GL_RGBA32F_ARB, GL_RGBA, GL_FLOAT, GL_RGBA32F_ARB},
        {37, GL_LUMINANCE_ALPHA16F_ARB, GL_LUMINANCE_ALPHA, GL_HALF_FLOAT, GL_LUMINANCE_ALPHA16F_ARB},
        {38, GL_LUMINANCE_ALPHA32F_ARB, GL_LUMINANCE_ALPHA, GL_FLOAT, GL_LUMINANCE_ALPHA32F_ARB},
        {39, GL_DEPTH_COMPONENT24, 0, 0, GL_DEPTH_COMPONENT24},
        {40, 0, 0, 0, GL_RGBA8},
        {41, 0, 0, 0, GL_RGBA8},
        {42, GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, GL_RGBA16},
        {43, GL_LUMINANCE16_ALPHA16, GL_LUMINANCE_ALPHA, GL_UNSIGNED_SHORT, GL_LUMINANCE16_ALPHA16},
        {44, GL_RGB16, GL_RGB, GL_UNSIGNED_SHORT, GL_RGB16},
        {45, 0, 0, 0, GL_RGBA8},
        {46, 0, 0, 0, GL_RGBA8},
    };
    for (const Row& row : rows)
    {
        // Formats are addressed by number, so inserting an enumerator in the middle of the enum
        // shifts the later rows and makes this test fail.
        const auto format = enumPixelFormat(row.value);
        EXPECT_EQ(EKPixelUtilGL::getGLInternalFormat(format, false), row.internal) << row.value;
        // The second argument must make no difference to the internal format, so both calls expect
        // the same column.
        EXPECT_EQ(EKPixelUtilGL::getGLInternalFormat(format, true), row.internal) << row.value;
        EXPECT_EQ(EKPixelUtilGL::getClosestGLInternalFormat(format, false), row.closest) << row.value;
        EXPECT_EQ(EKPixelUtilGL::getGLOriginFormat(format), row.format) << row.value;
        EXPECT_EQ(EKPixelUtilGL::getGLOriginDataType(format), row.type) << row.value;
    }
}

TEST(PixelUtilGL, InternalFormatBackToPixelFormat)
{
    struct Row
    {
        unsigned gl;
        int value;
    };
    // Where formats share an internal format, one fixed value is returned: GL_RGB8 stands for 11,
    // 12 and 17 to 20 in the table above and gives 17, while GL_RGBA8 gives 13.
    // GL_LUMINANCE4_ALPHA4 gives 5 although it belongs to 4, and both DXT1 forms give 26. Anything
    // not recognised becomes 13, and so does the depth format.
    const Row rows[] = {
        {GL_R3_G3_B2, 8}, {GL_ALPHA8, 3}, {GL_LUMINANCE8, 1}, {GL_LUMINANCE16, 2},
        {GL_LUMINANCE4_ALPHA4, 5}, {GL_LUMINANCE8_ALPHA8, 5}, {GL_LUMINANCE16_ALPHA16, 43},
        {GL_RGB5, 6}, {GL_RGB8, 17}, {GL_RGB16, 44}, {GL_RGBA4, 9}, {GL_RGB5_A1, 10},
        {GL_RGB10_A2, 23}, {GL_RGBA16, 42}, {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 26},
        {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 26}, {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 28},
        {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 30}, {GL_RGBA32F_ARB, 36}, {GL_RGB32F_ARB, 35},
        {GL_LUMINANCE32F_ARB, 34}, {GL_LUMINANCE_ALPHA32F_ARB, 38}, {GL_RGBA16F_ARB, 33},
        {GL_RGB16F_ARB, 32}, {GL_LUMINANCE16F_ARB, 31}, {GL_LUMINANCE_ALPHA16F_ARB, 37},
        {GL_RGBA8, 13}, {GL_DEPTH_COMPONENT24, 13}, {0x12345, 13},
    };
    for (const Row& row : rows)
        EXPECT_EQ(EKPixelUtilGL::getClosestDUVFormat(row.gl), row.value) << std::hex << row.gl;
}

TEST(PixelUtilGL, MipmapCounts)
{
    struct Row
    {
        unsigned w, h, d, levels;
    };
    // The count is the number of halvings until the larger side is 1: 256 takes 8, and 300 goes
    // 150, 75, 37, 18, 9, 4, 2, 1 and takes 8 too. A 1 x 1 texture needs no halving but still
    // counts as 1. A zero in any dimension gives 0.
    const Row rows[] = {{256, 256, 1, 8}, {300, 20, 1, 8}, {1, 1, 1, 1}, {0, 64, 1, 0}, {64, 64, 0, 0}, {2, 1, 1, 1}};
    for (const Row& row : rows)
        EXPECT_EQ(EKPixelUtilGL::getMaxMipmaps(row.w, row.h, row.d, EKPF_BYTE_BGRA), row.levels)
            << row.w << "x" << row.h << "x" << row.d;
    // 300 comes back as it is, not rounded up to 512.
    EXPECT_EQ(EKPixelUtilGL::optionalPO2(300), 300u);
}
