// EKGeTerrainBagMemCache: the parsed quadtree terrain packets one worker has fetched.
#pragma once

#include <list>
#include <map>
#include <memory>
#include <tuple>

#include "ekgeterraintilebag.h"

namespace EKC {

// Bags by (level, row, column), owned by the cache; one per worker, so it takes no lock. The
// least recently asked bags go once MAX_BAGS are held, so a bag returned by GetTerrainTileBag
// stays valid until the next AddToCache.
class EKGeTerrainBagMemCache
{
public:
    static constexpr int MAX_BAGS = 256;

    EKGeTerrainBagMemCache() = default;
    EKGeTerrainBagMemCache(const EKGeTerrainBagMemCache&) = delete;
    EKGeTerrainBagMemCache& operator=(const EKGeTerrainBagMemCache&) = delete;

    // The cached bag or null.
    EKGeTerrainTileBag* GetTerrainTileBag(int bagLevel, int bagRow, int bagCol);
    // Takes the bag over, replacing one of the same place; null is ignored.
    void AddToCache(EKGeTerrainTileBag* pBag);
    int GetCount() const { return (int)m_bags.size(); }

private:
    typedef std::tuple<int, int, int> Key;
    typedef std::list<std::pair<Key, std::unique_ptr<EKGeTerrainTileBag>>> Entries;

    Entries m_bags; // most recently used first
    std::map<Key, Entries::iterator> m_index;
};

} // namespace EKC
