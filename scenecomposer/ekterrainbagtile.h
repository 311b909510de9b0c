// FetchTerrainTileFromBag: one terrain tile out of its bag, bags decoded once and cached.
#pragma once

#include <functional>

#include "ekterrainbagmemcache.h"

namespace EKC {

class EKTerrainData;

// Reads the saved bag at (bag row, bag column) into new[] bytes the callee frees; false when
// the bag is absent.
typedef std::function<bool(int nBagRow, int nBagCol, unsigned char*& pBytes, unsigned int& nLength)> EKBagBlobLoader;

// The tile (row, column) of a level as a new grid the caller deletes, or null. The bag holding
// it comes from the cache or is read with load, decoded and added to the cache (with its
// stored bytes released once a tile came out of it).
EKTerrainData* FetchTerrainTileFromBag(EKTerrainBagMemCache& cache, int nLevel, int nRow, int nCol, int nBagRows,
                                       int nBagCols, const EKBagBlobLoader& load);

} // namespace EKC
