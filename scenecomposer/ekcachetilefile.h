// EKCacheTileFile: writes the disposable tiles of tile-folder caches.
#pragma once

#include <cstddef>

#include "ekstring.h"

namespace EKC {

class EKImageData;

// A cache tile is written to a temporary name beside it and renamed over its name, without a
// sync: a lost tile is only fetched or built again, but an interrupted run must never leave a
// short file under a tile's name. The encoding follows the path's extension.
class EKCacheTileFile
{
public:
    // False (and no file, an older tile left as it was) when the bytes cannot be written.
    static bool Write(const EKString& path, const unsigned char* pBytes, size_t nLength);
    // Raw rows of nBpp bits (24 or 32), each padded to 4 bytes, bottom row first.
    static bool WritePixels(const EKString& path, const unsigned char* pPixels, int nWidth, int nHeight, int nBpp);
    static bool WriteImage(const EKString& path, const EKImageData& image);
};

} // namespace EKC
