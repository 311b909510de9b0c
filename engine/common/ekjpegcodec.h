// EKJpegCodec: JPEG decoding and encoding through libjpeg-turbo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace EKC {

class EKImageData;

// JPEG files to and from B, G, R rows (bottom row first); reentrant, no shared state.
class EKJpegCodec
{
public:
    // Decodes into format 20 (grey and CMYK converted); false on damaged data.
    static bool Decode(const uint8_t* pData, size_t nLength, EKImageData& image);
    // Encodes nHeight rows of nBytes-per-pixel (3: B, G, R; 4: B, G, R, A, alpha dropped)
    // pixels, nStride bytes apart, bottom row first.
    static bool Encode(const uint8_t* pPixels, int nWidth, int nHeight, int nBytes, int nStride,
                       int nQuality, std::vector<uint8_t>& out);
};

} // namespace EKC
