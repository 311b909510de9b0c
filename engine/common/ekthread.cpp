/*
 * Runs the virtual run on a std::thread owned by m_thread. A set pointer means started and not yet
 * joined, so start and join take turns.
 */
#include "ekthread.h"

#include <cerrno>
#include <ctime>
#include <system_error>

namespace EKC {

EKThread::~EKThread()
{
    join();
}

bool EKThread::start(int /*priority*/)
{
    if (m_thread)
        return false;
    try
    {
        m_thread = std::make_unique<std::thread>([this] { run(); });
    }
    catch (const std::system_error&)
    {
        // The assignment never happened, so m_thread is still empty and start may be tried again.
        return false;
    }
    return true;
}

bool EKThread::join()
{
    if (!m_thread)
        return false;
    if (m_thread->get_id() == std::this_thread::get_id())
        m_thread->detach(); // a worker that deletes itself cannot wait for itself
    else if (m_thread->joinable())
        m_thread->join();
    m_thread.reset();
    return true;
}

uint64_t EKThread::time()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint64_t)ts.tv_sec * 1000000000ULL + (uint64_t)ts.tv_nsec;
}

void EKThread::sleep(uint64_t nanoseconds)
{
    struct timespec left;
    left.tv_sec = (time_t)(nanoseconds / 1000000000ULL);
    left.tv_nsec = (long)(nanoseconds % 1000000000ULL);
    // A signal cuts the sleep short; nanosleep then leaves the remaining time in left, and only
    // that is slept.
    while (nanosleep(&left, &left) != 0 && errno == EINTR)
    {
    }
}

} // namespace EKC
