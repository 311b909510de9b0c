// EKDxtCodec: decompression and row flipping of S3TC (DXT1/3/5) block images.
#pragma once

#include <cstdint>

#include "ekpixelformat.h"

namespace EKC {

// Works on images of 4 × 4 blocks (8 bytes for DXT1, 16 for DXT2–5), block rows in memory order.
class EKDxtCodec
{
public:
    static bool IsDxt(enumPixelFormat eFormat);
    // Bytes of one block (8 or 16), 0 for other formats.
    static int BlockBytes(enumPixelFormat eFormat);

    // Decodes into nWidth × nHeight pixels of R, G, B, A (tightly packed rows, same row order).
    static bool DecodeRGBA(const uint8_t* pBlocks, int nWidth, int nHeight, enumPixelFormat eFormat,
                           uint8_t* pRGBA);

    // Reverses the pixel rows in place by moving blocks and the rows inside them; exact when
    // the height is a multiple of 4 or at most 4 (false otherwise, nothing changed).
    static bool FlipRows(uint8_t* pBlocks, int nWidth, int nHeight, enumPixelFormat eFormat);
};

} // namespace EKC
