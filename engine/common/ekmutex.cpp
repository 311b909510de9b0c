/*
 * Wraps a pthread mutex that lives as long as the object; the lower-case lock and unlock let
 * std::lock_guard and std::unique_lock work with it.
 */
#include "ekmutex.h"

namespace EKC {

EKMutex::EKMutex(int type)
{
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, type == 0 ? PTHREAD_MUTEX_NORMAL : PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&m_mutex, &attr);
    pthread_mutexattr_destroy(&attr);
}

EKMutex::~EKMutex()
{
    pthread_mutex_destroy(&m_mutex);
}

void EKMutex::lock()
{
    pthread_mutex_lock(&m_mutex);
}

void EKMutex::unlock()
{
    pthread_mutex_unlock(&m_mutex);
}

} // namespace EKC
