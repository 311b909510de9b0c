// The image decode entry exercised the way the engine loads a tile or texture.
#pragma once

#include <cstddef>
#include <cstdint>

// Decodes the bytes as a file of the extension would be; a decoded image must hold every byte its
// size claims, flip in place and, for DXT blocks, decompress. Returns 0.
int FuzzImageDecode(const uint8_t* data, size_t size, const char* ext);
