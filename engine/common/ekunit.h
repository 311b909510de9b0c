// enumUnit: the unit of a data source's own coordinates.
#pragma once

#include <cstdint>

namespace EKC {

// Stored and passed between libraries as a 32-bit value; 0 until a source knows its unit.
enum enumUnit : int32_t
{
    EKUNIT_UNKNOWN = 0
};

} // namespace EKC
