// EKBmpCodec: Windows bitmap (".bmp") reading and writing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace EKC {

class EKImageData;

// Uncompressed and bit-field bitmaps of 1, 4, 8, 16, 24 and 32 bits; reentrant.
class EKBmpCodec
{
public:
    // Format 21 when the file carries alpha, else 20; false on damaged or RLE-compressed files.
    static bool Decode(const uint8_t* pData, size_t nLength, EKImageData& image);
    // 24-bit rows for nBytes 3, 32-bit rows with an alpha mask for nBytes 4 (rows as in memory,
    // bottom row first, nStride bytes apart).
    static bool Encode(const uint8_t* pPixels, int nWidth, int nHeight, int nBytes, int nStride,
                       std::vector<uint8_t>& out);
};

} // namespace EKC
