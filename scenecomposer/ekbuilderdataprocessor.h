// EKBuilderDataProcessor: the progress callback and cancel flag every builder shares.
#pragma once

#include <atomic>
#include <cstdint>

#include "ekstring.h"

namespace EKC {

// Progress of a builder: the caller's user value, a fraction from 0 to 1 (1 ends a job) and a
// message. Called on whatever thread does the work, so it must be thread-safe and quick.
typedef void (*EKProgressInfoFunc)(int64_t nUserData, double dFraction, const EKString& strMessage);

// Base of every builder and converter. A builder calls the progress callback only when one is
// set and stops at its next IsEscape check once SetEscape(true) was called from any thread; it
// never clears the flag itself.
class EKBuilderDataProcessor
{
public:
    EKBuilderDataProcessor() = default;
    // Copies the user value, the flag and the callback.
    EKBuilderDataProcessor(const EKBuilderDataProcessor& other);
    EKBuilderDataProcessor& operator=(const EKBuilderDataProcessor& other);
    virtual ~EKBuilderDataProcessor() = default;

    // Builders that run a nested builder pass the request on.
    virtual void SetEscape(unsigned char bEscape);
    unsigned char IsEscape() const { return m_bEscape.load(std::memory_order_relaxed) ? 1 : 0; }

    // Replaces both; either may be null or 0.
    void SetGetProgressInfoFunc(EKProgressInfoFunc pFunc, int64_t nUserData);

protected:
    int64_t m_nUserData = 0;
    // Written by the caller's thread and read by the workers without a lock.
    std::atomic<bool> m_bEscape{false};
    EKProgressInfoFunc m_pProgressFunc = nullptr;
};

} // namespace EKC
