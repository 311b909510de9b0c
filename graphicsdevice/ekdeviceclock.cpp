/*
 * Serves time from replaceable function pointers held in file-wide atomics, or from EKTime and
 * EKThread while a pointer is null.
 */
#include "ekdeviceclock.h"

#include <atomic>

#include "ekthread.h"
#include "ektime.h"

namespace EKC {

namespace {

std::atomic<EKDeviceClock::MillisecondFunc> g_millisecond{nullptr};
std::atomic<EKDeviceClock::NanosecondFunc> g_nanosecond{nullptr};

} // namespace

int64_t EKDeviceClock::GetMillisecond()
{
    // Loaded once, so the null test and the call use the same pointer even if SetClock runs
    // between them.
    const MillisecondFunc f = g_millisecond.load(std::memory_order_acquire);
    return f ? f() : EKTime::GetMillisecond();
}

uint64_t EKDeviceClock::GetNanosecond()
{
    const NanosecondFunc f = g_nanosecond.load(std::memory_order_acquire);
    return f ? f() : EKThread::time();
}

void EKDeviceClock::SetClock(MillisecondFunc millisecond, NanosecondFunc nanosecond)
{
    g_millisecond.store(millisecond, std::memory_order_release);
    g_nanosecond.store(nanosecond, std::memory_order_release);
}

} // namespace EKC
