// EKDeviceClock: the clocks the device library reads, replaceable so timing can be tested.
#pragma once

#include <cstdint>

namespace EKC {

// Frame statistics read milliseconds (EKTime::GetMillisecond) and the camera's render budget
// reads nanoseconds (EKThread::time); SetClock swaps either source, null restoring the system one.
class EKDeviceClock
{
public:
    typedef int64_t (*MillisecondFunc)();
    typedef uint64_t (*NanosecondFunc)();

    static int64_t GetMillisecond();
    static uint64_t GetNanosecond();
    static void SetClock(MillisecondFunc millisecond, NanosecondFunc nanosecond);
};

} // namespace EKC
