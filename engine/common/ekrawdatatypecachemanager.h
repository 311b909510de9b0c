// EKRawDataTypeCacheManager: memory budgets of the engine's raw-data caches.
#pragma once

#include <functional>
#include <map>
#include <mutex>

namespace EKC {

// Budget in megabytes per cache type (type 0: the globe's tile memory, 1024 MB at start) and
// the seam through which the caches are emptied; thread-safe.
class EKRawDataTypeCacheManager
{
public:
    EKRawDataTypeCacheManager();
    EKRawDataTypeCacheManager(const EKRawDataTypeCacheManager&) = delete;
    EKRawDataTypeCacheManager& operator=(const EKRawDataTypeCacheManager&) = delete;

    // Megabytes; 0 for a type never set.
    double GetCacheMaxSize(int type) const;
    // A negative or non-finite size is refused and logged.
    void SetCacheMaxSize(int type, double megabytes);

    // Calls every clear handler; a handler must not call back into the handler functions.
    void ClearAllCache();
    // A cache registers how it is emptied; the answer identifies it for RemoveClearHandler.
    int AddClearHandler(std::function<void()> handler);
    // Once this returns, the handler is not running and is never called again.
    void RemoveClearHandler(int id);

private:
    mutable std::mutex m_sizeMutex;
    std::map<int, double> m_sizes;
    std::mutex m_handlerMutex;
    std::map<int, std::function<void()>> m_handlers;
    int m_nNextHandlerID = 1;
};

// The process's cache budgets.
extern EKRawDataTypeCacheManager m_gRawDataTypeCacheManager;

} // namespace EKC
