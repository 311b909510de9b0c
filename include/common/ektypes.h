// Basic scalar types shared by every engine header.
#pragma once

#include <cstdint>

namespace EKC {

// Sizes and indices of the engine interfaces are 32-bit signed.
typedef int32_t EKint;

} // namespace EKC

using EKC::EKint;
