// A hand-set clock for the device's frame statistics and render budget.
#pragma once

#include <atomic>
#include <cstdint>

#include "ekdeviceclock.h"

// Installs itself for its lifetime; both clocks start at 0 and only move when told.
class ScopedTestClock
{
public:
    ScopedTestClock()
    {
        s_milliseconds = 0;
        s_nanoseconds = 0;
        EKC::EKDeviceClock::SetClock(&Milliseconds, &Nanoseconds);
    }
    ~ScopedTestClock() { EKC::EKDeviceClock::SetClock(nullptr, nullptr); }
    ScopedTestClock(const ScopedTestClock&) = delete;
    ScopedTestClock& operator=(const ScopedTestClock&) = delete;

    void SetMilliseconds(int64_t ms) { s_milliseconds = ms; }
    void SetNanoseconds(uint64_t ns) { s_nanoseconds = ns; }

private:
    static int64_t Milliseconds() { return s_milliseconds; }
    static uint64_t Nanoseconds() { return s_nanoseconds; }

    static inline std::atomic<int64_t> s_milliseconds{0};
    static inline std::atomic<uint64_t> s_nanoseconds{0};
};
