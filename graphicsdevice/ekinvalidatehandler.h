// EKInvalidateHandler: the process-wide redraw request that render windows raise.
#pragma once

#include <cstdint>

namespace EKC {

// A window's Invalidate calls Invoke, possibly from an engine thread; the application registers
// a handler that only queues a redraw and never blocks. Until one is set Invoke does nothing.
class EKInvalidateHandler
{
public:
    typedef void (*HandlerFunc)(uint64_t context);

    // Handler and context are replaced together; a null handler switches requests off.
    static void SetHandler(HandlerFunc handler, uint64_t context);
    // Calls the handler with its context, outside the lock guarding the pair.
    static void Invoke();
};

} // namespace EKC
