/*
 * Exercises the thread wrapper, the mutex and the clock classes against real time. Two workers add
 * to one counter under a shared mutex, so the final sum shows both that their increments were not
 * lost and that join() waits for run() to end. A worker has to be started before join() succeeds,
 * and joined before it can be started again. The clock tests then check units and text formatting.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "ekmutex.h"
#include "ekthread.h"
#include "ektime.h"
#include "ekutility.h"

using EKC::EKMutex;
using EKC::EKThread;
using EKC::EKTime;

namespace {

// Adds to a shared counter under a shared mutex.
class CountingThread : public EKThread
{
public:
    CountingThread(EKMutex& mutex, int& counter) : m_mutex(mutex), m_counter(counter) {}
    // Joining here, in the most derived class, keeps run() and the two references usable until the
    // thread has ended.
    ~CountingThread() override { join(); }

    void run() override
    {
        for (int i = 0; i < 10000; ++i)
        {
            m_mutex.lock();
            ++m_counter;
            m_mutex.unlock();
        }
    }

private:
    EKMutex& m_mutex;
    int& m_counter;
};

} // namespace

TEST(EKThreadTest, SleepTakesNanoseconds)
{
    const uint64_t start = EKThread::time();
    EKThread::sleep(10000000);
    const uint64_t elapsed = EKThread::time() - start;
    // 10,000,000 ns is 10 ms. The one-second ceiling also catches a sleep that reads its argument
    // as microseconds, which would last 10 s.
    EXPECT_GE(elapsed, 10000000u);
    EXPECT_LT(elapsed, 1000000000u);
}

TEST(EKThreadTest, WorkersRunOnceAndJoin)
{
    EKMutex mutex(0);
    int counter = 0;
    CountingThread a(mutex, counter);
    CountingThread b(mutex, counter);
    EXPECT_FALSE(a.join()); // not started
    ASSERT_TRUE(a.start(0));
    EXPECT_FALSE(a.start(0)); // still owned until joined
    ASSERT_TRUE(b.start());
    EXPECT_TRUE(a.join());
    EXPECT_TRUE(b.join());
    EXPECT_EQ(20000, counter);
    // A joined thread can be started again.
    ASSERT_TRUE(a.start());
    EXPECT_TRUE(a.join());
    EXPECT_EQ(30000, counter);
}

TEST(EKThreadTest, RecursiveMutexCanBeTakenTwice)
{
    EKMutex recursive(1);
    recursive.lock();
    recursive.lock();
    recursive.unlock();
    recursive.unlock();
    SUCCEED();
}

TEST(EKTimeTest, ClocksAdvance)
{
    const int64_t wall = EKTime::GetMillisecond();
    EXPECT_GT(wall, 1600000000000LL); // after 2020
    const uint64_t tick = EKC::EKUtility::GetTickCount();
    EKThread::sleep(2000000);
    // The sleep lasts 2 ms, so the tick count has to be in milliseconds to rise by 2.
    EXPECT_GE(EKC::EKUtility::GetTickCount(), tick + 2);
    EXPECT_GE(EKTime::GetCurrentTime().GetYear(), 2020);
}

TEST(EKTimeTest, FormatsQtAndStrftimePatterns)
{
    const EKTime t(2023, 4, 5, 6, 7, 8, 9);
    struct Case
    {
        const char* pattern;
        const char* text;
    };
    const Case cases[] = {
        {"yyyy-MM-dd", "2023-04-05"},
        {"yyyy-MM-dd hh:mm:ss.zzz", "2023-04-05 06:07:08.009"},
        {"d/M/yy", "5/4/23"},
        {"'at' hh'h'", "at 06h"},
        {"%Y-%m-%d", "2023-04-05"},
        {"%H:%M:%S %%", "06:07:08 %"},
        {"%a", "Wed"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.text, t.Format(c.pattern).Cstr()) << c.pattern;
    // A default-constructed time is the Unix epoch.
    EXPECT_STREQ("1970-01-01", EKTime().Format("yyyy-MM-dd").Cstr());
}
