// SampleIndex: the grid index a fractional sample position falls on, safe for any input.
#pragma once

#include <cmath>

namespace EKC {

// The integer part of f (towards zero) plus offset, capped at count - 1 and then raised to 0.
// Positions that are not numbers count as 0; huge ones never reach an integer conversion.
inline int SampleIndex(double f, int offset, int count)
{
    if (std::isnan(f))
        f = 0.0;
    const double i = std::trunc(f) + offset;
    if (i >= count - 1)
        return count - 1 < 0 ? 0 : count - 1;
    return i > 0.0 ? (int)i : 0;
}

} // namespace EKC
