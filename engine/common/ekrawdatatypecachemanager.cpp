/*
 * Keeps a size budget per cache type and a list of callbacks that empty the caches. The budgets
 * are only stored and answered here; setting one clears nothing. Sizes and handlers have separate
 * mutexes, so a running clear handler may still read or change a budget.
 */
#include "ekrawdatatypecachemanager.h"

#include <cmath>
#include <utility>

#include "ekfile.h"

namespace EKC {

EKRawDataTypeCacheManager m_gRawDataTypeCacheManager;

EKRawDataTypeCacheManager::EKRawDataTypeCacheManager()
{
    m_sizes[0] = 1024.0;
}

double EKRawDataTypeCacheManager::GetCacheMaxSize(int type) const
{
    std::lock_guard<std::mutex> lock(m_sizeMutex);
    auto it = m_sizes.find(type);
    return it == m_sizes.end() ? 0.0 : it->second;
}

void EKRawDataTypeCacheManager::SetCacheMaxSize(int type, double megabytes)
{
    // The finite test is needed because NaN would pass the comparison with 0.
    if (!std::isfinite(megabytes) || megabytes < 0.0)
    {
        EKFile::WriteLogInfo("EKRawDataTypeCacheManager: cache size %g MB of type %d refused", megabytes, type);
        return;
    }
    std::lock_guard<std::mutex> lock(m_sizeMutex);
    m_sizes[type] = megabytes;
}

void EKRawDataTypeCacheManager::ClearAllCache()
{
    // Held while calling, so a removed handler is never called afterwards.
    std::lock_guard<std::mutex> lock(m_handlerMutex);
    for (auto& item : m_handlers)
        item.second();
}

int EKRawDataTypeCacheManager::AddClearHandler(std::function<void()> handler)
{
    std::lock_guard<std::mutex> lock(m_handlerMutex);
    if (!handler)
        return 0;
    // Ids count up from 1, which leaves 0 to mean that an empty handler was refused; removing id 0
    // erases nothing.
    const int id = m_nNextHandlerID++;
    m_handlers.emplace(id, std::move(handler));
    return id;
}

void EKRawDataTypeCacheManager::RemoveClearHandler(int id)
{
    std::lock_guard<std::mutex> lock(m_handlerMutex);
    m_handlers.erase(id);
}

} // namespace EKC
