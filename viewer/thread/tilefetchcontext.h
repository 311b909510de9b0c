// TileFetchContext: what one terrain worker needs to fetch, cache and store tiles.
#pragma once

#include <atomic>
#include <memory>

#include "ekgefetcher.h"
#include "ekstring.h"

namespace EKC {
class EKGeometry;
class EKGeTerrainBagMemCache;
class EKRawData;
class EKTerrainData;
} // namespace EKC

namespace KVR {

// One per worker (and one in the mosaic export): the task folder, the three terrain server
// bases, the worker's own bag cache and the retries per base. Not shared between threads.
// Tiles go to <task folder>/<level>/<column>/<stored row>.tif with a ".tfw" beside it.
class TileFetchContext
{
public:
    // Bases from the service settings; an empty task folder.
    TileFetchContext();
    ~TileFetchContext();
    TileFetchContext(const TileFetchContext&) = delete;
    TileFetchContext& operator=(const TileFetchContext&) = delete;

    // Fetches (or takes from the cache) the bag of quadtree tile (level, row, col) and writes the
    // tile. EKNE_OK also when the bag has no mesh for the tile (no file then). Otherwise the last
    // fetch result (EKNE_NO_DATA: the server has none), EKNE_UNREACHABLE when no base is set,
    // and EKNE_FAILED for a damaged packet or a tile that could not be written (nothing of it is
    // left on disk).
    EKC::NetError FetchGeTerrainTile(int nLevel, int nRow, int nCol);

    // Mosaics the tiles of the range's bounds into GeoTIFF files <task folder>/<name>.tif (and
    // "<name><level>_<block row>_<block column>.tif" for the further blocks), either one file or
    // square blocks of at most fBlockSizeMB (a tile counting 3/16 MB; negative: 1024). The
    // progress runs from 0 to 1. False when the folder or a file cannot be made or written;
    // missing tiles leave zeros.
    bool ExportTerrainMosaic(const EKC::EKString& strName, const EKC::EKGeometry* pRange, int nLevel,
                             std::atomic<float>* pProgress, float fBlockSizeMB, bool bSingleFile, bool bCompress,
                             bool bWorldFile);

    // <task folder>/<level>/<column>/<stored row><ext>.
    EKC::EKString TilePath(int nLevel, int nCol, int nStoredRow, const char* szExt) const;

    EKC::EKString m_strSavePath;
    EKC::EKString m_strServerUrl1;
    EKC::EKString m_strServerUrl2;
    EKC::EKString m_strServerUrl3;
    std::unique_ptr<EKC::EKGeTerrainBagMemCache> m_pTerrainBagCache;
    int m_nRetryCount = 3;

private:
    // The packet of a bag over the three bases; EKNE_UNREACHABLE when no request was made.
    EKC::NetError FetchBag(int nBagLevel, int nBagRow, int nBagCol, EKC::EKRawData& data) const;
    // Writes the tile under temporary names and renames them into place; false (and nothing
    // left) on any write error. A null grid gives a tile without written samples.
    bool WriteTile(int nLevel, int nRow, int nCol, EKC::EKTerrainData* pGrid) const;
};

} // namespace KVR
