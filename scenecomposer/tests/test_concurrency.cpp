// Workers report progress and their end concurrently; the callback is never entered twice.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ekrasterimporter.h"

using namespace EKC;

namespace {

// Calls one EKRasterImporter from several threads and checks that progress reports never overlap
// and that no count is lost. GuardedProgress counts the callers inside it and records an overlap
// when it finds another one there. RunOnThreads joins its threads before it returns, so the tests
// read the results after all the work is done.
std::atomic<int> g_inside{0};
std::atomic<bool> g_overlap{false};
std::atomic<int> g_calls{0};
double g_lastFraction = 0.0; // written only inside the callback

void GuardedProgress(int64_t, double fraction, const EKString&)
{
    // fetch_add returns the count before the addition; anything but 0 means another thread is
    // still inside.
    if (g_inside.fetch_add(1) != 0)
        g_overlap = true;
    // Widens the window in which a second caller would be seen.
    std::this_thread::yield();
    g_lastFraction = fraction;
    ++g_calls;
    g_inside.fetch_sub(1);
}

void RunOnThreads(int threads, const std::function<void()>& work)
{
    std::vector<std::thread> pool;
    for (int i = 0; i < threads; ++i)
        pool.emplace_back(work);
    for (std::thread& t : pool)
        t.join();
}

} // namespace

TEST(ScCoreConcurrency, ProgressCallbackIsSerialised)
{
    EKRasterImporter importer;
    importer.SetGetProgressInfoFunc(GuardedProgress, 0);
    importer.InitSendProcess(8000, "tiles");
    RunOnThreads(8, [&] {
        for (int i = 0; i < 1000; ++i)
            importer.IncSendProcessMsg(1);
    });
    EXPECT_FALSE(g_overlap);
    EXPECT_EQ(g_calls, 8000);
    // 8 × 1000 steps make up the total of 8000. The last report must be the full one, so reports
    // also arrive in counting order.
    EXPECT_DOUBLE_EQ(g_lastFraction, 1.0);
}

TEST(ScCoreConcurrency, PendingThreadsCountDownToZero)
{
    EKRasterImporter importer;
    importer.SetPendingThreads(8);
    EXPECT_EQ(importer.GetPendingThreads(), 8);
    // Each of the eight threads takes one off the count; a lost update would leave it above zero.
    RunOnThreads(8, [&] { importer.ThreadSendFinishMsg(); });
    EXPECT_EQ(importer.GetPendingThreads(), 0);
}

TEST(ScCoreConcurrency, EscapeSetFromAnotherThreadIsSeen)
{
    EKRasterImporter importer;
    std::thread setter([&] { importer.SetEscape(true); });
    setter.join();
    EXPECT_EQ(importer.IsEscape(), 1);
}
