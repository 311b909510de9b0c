// EKPixelConvert: row conversions between the engine's byte pixel formats and B, G, R, A.
#pragma once

#include <cstdint>

#include "ekpixelformat.h"

namespace EKC {

// Converts pixel rows of the formats the codecs and scalers meet into B, G, R, A bytes and back.
class EKPixelConvert
{
public:
    // Formats whose rows RowToBGRA understands: 1, 2, 3, 4, 5, 11–22, 53, 54.
    static bool IsRowConvertible(enumPixelFormat eFormat);
    // Formats that carry an alpha channel (DXT1 with alpha and DXT2–5 included).
    static bool HasAlpha(enumPixelFormat eFormat);
    // Number of 8-bit channels of a byte format (1 to 4), 0 for any other format.
    static int ByteChannels(enumPixelFormat eFormat);
    // Index of the alpha byte inside a pixel of a byte format, -1 when it has none.
    static int AlphaByteIndex(enumPixelFormat eFormat);

    // nCount pixels of pSrc in eFormat become B, G, R, A in pDst (alpha 255 without alpha).
    static void RowToBGRA(const uint8_t* pSrc, enumPixelFormat eFormat, int nCount, uint8_t* pDst);
    // nCount B, G, R, A pixels become 3 (B, G, R) or 4 (B, G, R, A) bytes each.
    static void BGRAToBGRx(const uint8_t* pSrc, int nCount, int nOutBytes, uint8_t* pDst);
};

} // namespace EKC
