// The process-wide invalidate handler: off until set, then called with its context on any thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ekinvalidatehandler.h"

using namespace EKC;

namespace {

// Checks that a registered callback runs with the context it was registered with, and stays silent
// when none is registered. The handlers write only to atomics at file scope, because Invoke runs
// them on the calling thread, and each test zeroes its counter before it registers a handler. A
// HandlerReset opens each test and clears the registration on the way out, even when the test
// returns early.
std::atomic<int> g_calls{0};
std::atomic<uint64_t> g_context{0};

void CountingHandler(uint64_t context)
{
    g_context = context;
    ++g_calls;
}

// Leaves no handler behind for other tests.
struct HandlerReset
{
    ~HandlerReset() { EKInvalidateHandler::SetHandler(nullptr, 0); }
};

} // namespace

TEST(InvalidateHandler, DoesNothingUntilSetThenPassesItsContext)
{
    HandlerReset reset;
    g_calls = 0;
    EKInvalidateHandler::Invoke();
    EXPECT_EQ(g_calls, 0);

    EKInvalidateHandler::SetHandler(&CountingHandler, 0x1234567890abcdefull);
    EKInvalidateHandler::Invoke();
    EKInvalidateHandler::Invoke();
    EXPECT_EQ(g_calls, 2);
    EXPECT_EQ(g_context, 0x1234567890abcdefull);

    // Null switches the callback off even with a context of 99 beside it, so the count stays at
    // the 2 reached above.
    EKInvalidateHandler::SetHandler(nullptr, 99);
    EKInvalidateHandler::Invoke();
    EXPECT_EQ(g_calls, 2);
}

TEST(InvalidateHandler, IsCalledFromOtherThreads)
{
    HandlerReset reset;
    g_calls = 0;
    EKInvalidateHandler::SetHandler(&CountingHandler, 77);
    std::thread worker([] {
        for (int i = 0; i < 100; ++i) {
            EKInvalidateHandler::Invoke();
        }
    });
    worker.join();
    EXPECT_EQ(g_calls, 100);
    EXPECT_EQ(g_context, 77u);
}

namespace {

std::atomic<int> g_mismatches{0};

void HandlerOne(uint64_t context)
{
    // The comparison adds 0 or 1, so a context meant for the other handler counts as one mismatch.
    g_mismatches += context != 1;
}

void HandlerTwo(uint64_t context)
{
    g_mismatches += context != 2;
}

} // namespace

TEST(InvalidateHandler, HandlerAndContextChangeTogetherWhileAnotherThreadInvokes)
{
    HandlerReset reset;
    g_mismatches = 0;
    EKInvalidateHandler::SetHandler(&HandlerOne, 1);
    std::atomic<bool> done{false};
    std::thread invoker([&done] {
        while (!done) {
            EKInvalidateHandler::Invoke();
        }
    });
    for (int i = 0; i < 20000; ++i) {
        if (i % 2) {
            EKInvalidateHandler::SetHandler(&HandlerOne, 1);
        } else {
            EKInvalidateHandler::SetHandler(&HandlerTwo, 2);
        }
    }
    // Ends the loop in the worker; without it the join would wait forever.
    done = true;
    invoker.join();
    EXPECT_EQ(g_mismatches, 0);
}
