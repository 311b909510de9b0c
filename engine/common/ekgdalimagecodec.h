// EKGdalImageCodec: GIF and TIFF pictures read (and TIFF written) through GDAL's memory files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace EKC {

class EKImageData;

// Pictures that GDAL decodes from a "/vsimem/" file; each call uses its own file name, so calls
// may run on several threads at once.
class EKGdalImageCodec
{
public:
    // Format 21 when the picture has alpha (an alpha band or a transparent palette entry),
    // else 20; grey and palette pictures are expanded; 16-bit samples keep their high byte.
    static bool Decode(const uint8_t* pData, size_t nLength, EKImageData& image);
    // A TIFF of 3 (B, G, R) or 4 (B, G, R, A) bytes a pixel, rows nStride apart, bottom first.
    static bool EncodeTiff(const uint8_t* pPixels, int nWidth, int nHeight, int nBytes, int nStride,
                           std::vector<uint8_t>& out);
};

} // namespace EKC
