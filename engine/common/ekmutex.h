// EKMutex: the engine's lock, plain or recursive.
#pragma once

#include <pthread.h>

namespace EKC {

// A mutex chosen at construction: type 0 plain, any other value recursive.
class EKMutex
{
public:
    explicit EKMutex(int type = 0);
    ~EKMutex();

    EKMutex(const EKMutex&) = delete;
    EKMutex& operator=(const EKMutex&) = delete;

    void lock();
    void unlock();

private:
    pthread_mutex_t m_mutex;
};

} // namespace EKC
