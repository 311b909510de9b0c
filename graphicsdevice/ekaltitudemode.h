// AltitudeMode: how a height given with a position is measured, as the engine's geometry uses it.
#pragma once

#include <cstdint>

namespace EKC {

// 32 bits wide so any stored value passes through unchanged.
enum AltitudeMode : int32_t {
    ALTITUDE_CLAMP_TO_GROUND = 0,
    ALTITUDE_RELATIVE_TO_GROUND = 1,
    ALTITUDE_ABSOLUTE = 2
};

} // namespace EKC
