// EKPngCodec: PNG decoding and encoding through libpng.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace EKC {

class EKImageData;

// PNG files to and from B, G, R (A) rows (bottom row first); reentrant, no shared state.
class EKPngCodec
{
public:
    // Decodes into format 21 when the file has alpha (or a transparent colour), else 20; grey,
    // palette and 16-bit files are expanded to 8-bit colour.
    static bool Decode(const uint8_t* pData, size_t nLength, EKImageData& image);
    // Encodes rows of 3 (B, G, R) or 4 (B, G, R, A) bytes a pixel, nStride bytes apart, bottom
    // row first, at zlib level 6.
    static bool Encode(const uint8_t* pPixels, int nWidth, int nHeight, int nBytes, int nStride,
                       std::vector<uint8_t>& out);
};

} // namespace EKC
