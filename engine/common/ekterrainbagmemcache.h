// EKTerrainBagMemCache: terrain bags kept in memory, keyed by level, bag row and bag column.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "ekterraintilebag.h"

namespace EKC {

// Owns its bags; every call locks, so readers on several threads may share one cache. A bag
// handed out stays valid until Release (or the cache's end); callers only read it.
class EKTerrainBagMemCache
{
public:
    EKTerrainBagMemCache() = default;
    ~EKTerrainBagMemCache() = default;

    EKTerrainBagMemCache(const EKTerrainBagMemCache&) = delete;
    EKTerrainBagMemCache& operator=(const EKTerrainBagMemCache&) = delete;

    // The cached bag, or null.
    EKTerrainTileBag* GetTerrainTileBag(int level, int bagRow, int bagCol) const;
    // Takes the bag, filed under its own level, bag row and bag column. When that key is
    // already held, the first bag stays and this one is deleted. Answers the bag now cached
    // (null for a null bag).
    EKTerrainTileBag* AddToCache(EKTerrainTileBag* bag);
    // Deletes every bag.
    void Release();

private:
    typedef std::tuple<int, int, int> Key;

    mutable std::mutex m_mutex;
    std::map<Key, std::unique_ptr<EKTerrainTileBag>> m_bags;
};

} // namespace EKC
