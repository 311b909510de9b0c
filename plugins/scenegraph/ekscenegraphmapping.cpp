/*
 * Translates OpenGL primitive modes, pixel formats and matrices to the engine's kinds, and
 * primitive modes back again. The functions hold no state, and unknown values fall to a default
 * instead of failing.
 */
#include "ekscenegraphmapping.h"

#include <osg/Matrixd>

namespace EKC {

// The two numberings agree from 3 to 6 and at 8 but not elsewhere (points are 0 in GL and 1 here,
// polygons 9 and 10), so a mode cannot be passed on untranslated.
int ToEnginePrimitiveType(unsigned int glMode)
{
    switch (glMode)
    {
    case 0x0000: return 1;  // points
    case 0x0001: return 2;  // lines
    case 0x0003: return 3;  // line strip
    case 0x0004: return 4;  // triangles
    case 0x0005: return 5;  // triangle strip
    case 0x0006: return 6;  // triangle fan
    case 0x0008: return 8;  // quad strip
    case 0x0009: return 10; // polygon
    default: return 1;      // line loop, quads and anything else
    }
}

// Modes that became points on the way in stay points on the way out: quads (0x0007) turn into 1,
// and 1 turns into 0x0000.
unsigned int ToGLPrimitiveMode(int engineType)
{
    switch (engineType)
    {
    case 1: return 0x0000;
    case 2: return 0x0001;
    case 3: return 0x0003;
    case 4: return 0x0004;
    case 5: return 0x0005;
    case 6: return 0x0006;
    case 8: return 0x0008;
    case 10: return 0x0009;
    default: return 0x0000;
    }
}

enumPixelFormat ToEnginePixelFormat(unsigned int glPixelFormat)
{
    switch (glPixelFormat)
    {
    case 0x1907: return EKPF_BYTE_RGB;
    case 0x1908: return EKPF_BYTE_RGBA;
    case 0x1909: return EKPF_L8;
    case 0x80E0: return EKPF_BYTE_BGR;
    case 0x80E1: return EKPF_BYTE_BGRA;
    case 0x83F0: return EKPF_DXT1;
    case 0x83F1: return EKPF_DXT1A;
    case 0x83F2: return EKPF_DXT3;
    case 0x83F3: return EKPF_DXT5;
    case 0x8818: return EKPF_FLOAT32_L;
    default: return EKPF_BYTE_RGB;
    }
}

EKMatrix4d ToEngineMatrix(const osg::Matrixd& matrix)
{
    EKMatrix4d out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r][c] = matrix(r, c);
    return out;
}

} // namespace EKC
