// EKDdsReader: the DXT1/3/5 levels of a DirectDraw Surface (".dds") file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace EKC {

class EKImageData;

// Reads the mip-map levels of a compressed DDS file, largest first, rows turned bottom-up like
// every image of the engine. A level whose blocks cannot be flipped exactly (height above 4 and
// not a multiple of 4) makes the whole chain decode to B, G, R (A) pixels instead.
class EKDdsReader
{
public:
    static bool IsDds(const uint8_t* pData, size_t nLength);
    // The levels (at least one) or false for other and damaged files.
    static bool Read(const uint8_t* pData, size_t nLength, std::vector<std::unique_ptr<EKImageData>>& levels);
};

} // namespace EKC
