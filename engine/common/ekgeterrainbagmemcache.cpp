/*
 * Keeps bags in a list ordered by use, with a map from key to list position. Both must change
 * together, or the map would point at erased entries.
 */
#include "ekgeterrainbagmemcache.h"

namespace EKC {

EKGeTerrainTileBag* EKGeTerrainBagMemCache::GetTerrainTileBag(int bagLevel, int bagRow, int bagCol)
{
    const auto found = m_index.find(Key(bagLevel, bagRow, bagCol));
    if (found == m_index.end())
        return nullptr;
    // splice relinks the node without moving the bag, so the iterator in m_index stays valid.
    m_bags.splice(m_bags.begin(), m_bags, found->second);
    return found->second->second.get();
}

void EKGeTerrainBagMemCache::AddToCache(EKGeTerrainTileBag* pBag)
{
    if (!pBag)
        return;
    std::unique_ptr<EKGeTerrainTileBag> bag(pBag);
    const Key key(bag->GetBagLevel(), bag->GetBagRow(), bag->GetBagCol());
    const auto found = m_index.find(key);
    if (found != m_index.end())
    {
        // The cache already owns this very bag; without the release it would be deleted while
        // still listed.
        if (found->second->second.get() == pBag)
        {
            bag.release();
            return;
        }
        m_bags.erase(found->second);
        m_index.erase(found);
    }
    m_bags.emplace_front(key, std::move(bag));
    m_index[key] = m_bags.begin();
    while ((int)m_bags.size() > MAX_BAGS)
    {
        // The key lives in the list node, so the map entry goes first.
        m_index.erase(m_bags.back().first);
        m_bags.pop_back();
    }
}

} // namespace EKC
