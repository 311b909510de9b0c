// EKTgaCodec: Truevision TGA (".tga") reading and writing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace EKC {

class EKImageData;

// Colour-mapped, true-colour and grey TGA files, plain or run-length encoded; reentrant.
class EKTgaCodec
{
public:
    // Format 21 when the file declares alpha (32-bit pixels, or 16-bit with an alpha bit),
    // else 20; false on damaged data.
    static bool Decode(const uint8_t* pData, size_t nLength, EKImageData& image);
    // Whether the first 18 bytes are a header Decode accepts (kind, size, pixel and colour-map
    // layout); TGA has no signature, so this is how its bytes are told from other files.
    static bool IsHeaderValid(const uint8_t* pData, size_t nLength);
    // An uncompressed true-colour file of 24 (nBytes 3) or 32 (nBytes 4) bits, bottom row first.
    static bool Encode(const uint8_t* pPixels, int nWidth, int nHeight, int nBytes, int nStride,
                       std::vector<uint8_t>& out);
};

} // namespace EKC
