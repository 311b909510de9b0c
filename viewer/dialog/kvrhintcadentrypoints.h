#pragma once

#include <cstdint>

#include "ekstring.h"

namespace KVR {

// The road-design library's exports, resolved by their plain names. The paths come as an
// EKString by value (the library keeps its own copy), so a library is built with the same
// compiler against Common. Results are ignored.
using HintCADInitFileFunc = void (*)(EKC::EKString);
using HintCADCalculateStationFunc = void (*)(float);
using HintCADCalculateFunc = void (*)();
using HintCADGetResultLengthFunc = void (*)(int32_t*);
// Fills as many records as the last GetResultLength reported (see kvrhintcadrecords.h).
using HintCADGetResultDataFunc = void (*)(void*);

} // namespace KVR
