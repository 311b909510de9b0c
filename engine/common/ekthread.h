// EKThread: a worker thread whose body is the virtual run.
#pragma once

#include <cstdint>
#include <memory>
#include <thread>

namespace EKC {

// Base of the engine's worker threads: derive, override run, start, join.
class EKThread
{
public:
    EKThread() = default;
    // Joins a thread that is still running. Derived classes must join in their own destructor
    // when run may still be using their members.
    virtual ~EKThread();

    EKThread(const EKThread&) = delete;
    EKThread& operator=(const EKThread&) = delete;

    // Starts run on a new thread; false when a thread was started and not joined yet or the
    // system refused one. The argument is accepted for the callers' sake and not used.
    bool start(int priority = 0);
    // Waits for run to return; false when no thread was started.
    bool join();

    // The thread body.
    virtual void run() = 0;

    // Monotonic clock in nanoseconds.
    static uint64_t time();
    // Sleeps for the given number of nanoseconds.
    static void sleep(uint64_t nanoseconds);

private:
    std::unique_ptr<std::thread> m_thread;
};

} // namespace EKC
