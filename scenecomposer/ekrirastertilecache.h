// EKRIRasterTileCache and EKRIRasterTileCacheEntry: the image tiles of the finest level while the
// pixel-push import workers fill them, flushed into the level's tile file once finished.
#pragma once

#include <list>
#include <map>
#include <memory>
#include <mutex>

#include "ekrasterimporttypes.h"
#include "ekstring.h"

namespace EKC {

class EKFStream;
class EKRasterImporter;
class EKRIRasterTile;

// One tile of the entry list with the moment of its last access (an ever increasing tick, so the
// order of the ticks is the order of the accesses). Owns its tile.
class EKRIRasterTileCacheEntry
{
public:
    explicit EKRIRasterTileCacheEntry(EKRIRasterTile* pTile = nullptr);
    ~EKRIRasterTileCacheEntry();

    EKRIRasterTileCacheEntry(const EKRIRasterTileCacheEntry&) = delete;
    EKRIRasterTileCacheEntry& operator=(const EKRIRasterTileCacheEntry&) = delete;

    EKRIRasterTile* GetRasterTile() const { return m_pTile.get(); }
    double GetLastAccess() const { return m_dLastAccess; }
    void SetLastAccess(double dTime) { m_dLastAccess = dTime; }
    bool IsSameTile(int nLevel, int nRow, int nCol) const;
    // Own last access minus the other's; −1 when the other is null or either has no tile.
    double CompareAccessTime(const EKRIRasterTileCacheEntry* pOther) const;

    // The next access tick.
    static double Now();

private:
    std::unique_ptr<EKRIRasterTile> m_pTile;
    double m_dLastAccess = 0.0;
};

// Owned by the importer. Tiles are created on first demand under a key made of their position in
// the tile range (one level at a time) and flushed by SaveDataToFile once the strips have passed
// them. Beside them a list of entries, most recently used first, with a capacity. FetchTile and
// the list are safe from several threads; SaveDataToFile runs while no worker does.
class EKRIRasterTileCache
{
public:
    EKRIRasterTileCache();
    virtual ~EKRIRasterTileCache();

    EKRIRasterTileCache(const EKRIRasterTileCache&) = delete;
    EKRIRasterTileCache& operator=(const EKRIRasterTileCache&) = delete;

    void SetRasterImporter(EKRasterImporter* pImporter) { m_pImporter = pImporter; }
    void SetCacheSize(int nSize) { m_nCacheSize = nSize; }
    // 0 image tiles; any other type makes FetchTile create nothing and SaveDataToFile do nothing.
    void SetTileType(int nType) { m_nTileType = nType; }
    void SetTileSampleSize(int nSize) { m_nTileSampleSize = nSize; }
    void SetTileFileExt(const EKString& strExt) { m_strTileFileExt = strExt; }
    void SetTileRange(int nBeginRow, int nEndRow, int nBeginCol, int nEndCol);

    // The tile at that position, created (all zero, with its bounds and highest source row) when
    // missing. Null outside the tile range, whose keys would alias other tiles, and for a
    // missing tile when the tile type is not 0.
    EKRIRasterTile* FetchTile(int nLevel, int nRow, int nCol);
    // Writes every tile whose highest source row is below nNextRow (all when it is negative)
    // into the level range tile file, unless it got no pixel, and drops it.
    void SaveDataToFile(EKFStream& stream, const EKSLevelRangeTileFile& file, int nNextRow);
    // Deletes every tile of the map.
    void Release();
    // Tiles held in the map.
    size_t GetTileCount() const;

    // Wraps the tile (owned from now on) in a new entry of the list.
    void AddToCache(EKRIRasterTile* pTile);
    // The tile of the matching entry, which becomes the most recent; null when none matches.
    EKRIRasterTile* GetRasterTile(int nLevel, int nRow, int nCol);

protected:
    // Takes the entry; a full list first deletes its last entry.
    void AddToCache(EKRIRasterTileCacheEntry* pEntry);

private:
    // Writes one finished image tile into the file when it has pixels.
    void FlushTile(EKFStream& stream, const EKSLevelRangeTileFile& file, EKRIRasterTile* pTile);

    EKRasterImporter* m_pImporter = nullptr;
    std::list<std::unique_ptr<EKRIRasterTileCacheEntry>> m_entries;
    std::map<int, std::unique_ptr<EKRIRasterTile>> m_tiles;
    int m_nCacheSize = 10;
    int m_nTileType = 0;
    int m_nTileSampleSize = 256;
    EKString m_strTileFileExt = ".zmq";
    int m_nBeginRow = 0;
    int m_nEndRow = 0;
    int m_nBeginCol = 0;
    int m_nEndCol = 0;
    mutable std::mutex m_mutex;
};

} // namespace EKC
