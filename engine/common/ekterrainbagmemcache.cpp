#include "ekterrainbagmemcache.h"

namespace EKC {

EKTerrainTileBag* EKTerrainBagMemCache::GetTerrainTileBag(int level, int bagRow, int bagCol) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_bags.find(Key(level, bagRow, bagCol));
    return found == m_bags.end() ? nullptr : found->second.get();
}

EKTerrainTileBag* EKTerrainBagMemCache::AddToCache(EKTerrainTileBag* bag)
{
    std::unique_ptr<EKTerrainTileBag> owned(bag);
    if (!owned)
        return nullptr;
    const Key key(owned->GetLevel(), owned->GetBagRow(), owned->GetBagCol());
    std::lock_guard<std::mutex> lock(m_mutex);
    // A key already held leaves owned as it is: the new bag goes with it on return, after the
    // lock is released.
    auto inserted = m_bags.try_emplace(key, std::move(owned));
    return inserted.first->second.get();
}

void EKTerrainBagMemCache::Release()
{
    std::map<Key, std::unique_ptr<EKTerrainTileBag>> bags;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        bags.swap(m_bags);
    }
}

} // namespace EKC
