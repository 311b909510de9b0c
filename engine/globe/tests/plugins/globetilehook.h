// The test hook of the fake tile source plug-in, found with dlsym as "GlobeTileSourceHook".
#pragma once

#include <cstdint>

// Everything the globe tests set on the fake tile sources; every member is thread-safe.
struct GlobeTileHook
{
    // Colour (0xRRGGBB) of the image tiles of the file at path; unset paths deliver white.
    void (*setColour)(const char* path, uint32_t rgb);
    // Heights in metres for every terrain file; null gives 0 everywhere.
    void (*setHeightFunction)(double (*height)(double lon, double lat));
    // While blocked, every fetch waits inside the source until released.
    void (*block)();
    void (*release)();
    // Fetches started since the last reset, and how many wait blocked now.
    int (*fetchCount)();
    int (*blockedCount)();
    void (*resetCounts)();
};

typedef GlobeTileHook* (*GlobeTileHookFunc)();
