// EKLeveIndexlInfo and EKSLevelBounds: the per-level records of a pyramid's index layout.
#pragma once

#include <cstdint>

#include "ekrect.h"

namespace EKC {

// Where one level's index entries lie: the inclusive item rectangle (bag indices when the
// pyramid has bags) and the file offset of the level's first entry.
struct EKLeveIndexlInfo
{
    int32_t colMin = 0;
    int32_t rowMin = 0;
    int32_t colMax = 0;
    int32_t rowMax = 0;
    uint64_t offset = 0;
};

// A geographic rectangle (left west, top north, right east, bottom south) and a level range.
struct EKSLevelBounds
{
    EKRect2d bounds;
    int beginLevel = 0;
    int endLevel = 0;
};

} // namespace EKC
