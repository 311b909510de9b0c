// AllocationCounter: the peak of heap bytes a piece of code holds, counted at every allocation
// and free the test binary makes.
#pragma once

#include <cstddef>
#include <functional>

namespace AllocationCounter {

// Runs fn and returns the most heap bytes held at any moment during it, above what was held
// when it began. Counts malloc, calloc, realloc, the aligned forms and so every operator new.
size_t PeakBytesDuring(const std::function<void()>& fn);

} // namespace AllocationCounter
