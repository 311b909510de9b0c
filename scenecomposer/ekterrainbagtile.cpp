/*
 * Finds which bag holds a tile and takes the tile out of it, asking the cache before the loader. A
 * bag that is absent or does not decode is not cached, so the next request loads it again.
 */
#include "ekterrainbagtile.h"

#include <algorithm>
#include <memory>

#include "ekterraindata.h"

namespace EKC {

EKTerrainData* FetchTerrainTileFromBag(EKTerrainBagMemCache& cache, int nLevel, int nRow, int nCol, int nBagRows,
                                       int nBagCols, const EKBagBlobLoader& load)
{
    // Division rounds toward zero, so row -1 would otherwise land in bag 0.
    if (nRow < 0 || nCol < 0)
        return nullptr;
    nBagRows = std::max(1, nBagRows);
    nBagCols = std::max(1, nBagCols);
    // With 4 rows per bag, row 10 is row 2 of bag 2.
    const int nBagRow = nRow / nBagRows;
    const int nBagCol = nCol / nBagCols;
    const int nRowInBag = nRow % nBagRows;
    const int nColInBag = nCol % nBagCols;
    if (const EKTerrainTileBag* pCached = cache.GetTerrainTileBag(nLevel, nBagRow, nBagCol))
        return pCached->GetTerrainData(nRowInBag, nColInBag);

    unsigned char* pBytes = nullptr;
    unsigned int nLength = 0;
    if (!load(nBagRow, nBagCol, pBytes, nLength))
        return nullptr;
    std::unique_ptr<unsigned char[]> bytes(pBytes);
    auto bag = std::make_unique<EKTerrainTileBag>(nLevel, nBagRow, nBagCol);
    if (!bag->Load(bytes.get(), nLength))
        return nullptr;
    EKTerrainData* pTile = bag->GetTerrainData(nRowInBag, nColInBag);
    if (pTile)
        bag->ReleaseCompressedData();
    cache.AddToCache(bag.release());
    return pTile;
}

} // namespace EKC
