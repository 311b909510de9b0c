// EKTileSDataCacheEntry, EKTileSDataCache: recently used tile records, most recent first.
#pragma once

#include "eklist.h"
#include "ekstring.h"

namespace EKC {

class EKTileSData;

// One cached record and when it was last used. Owns its record.
class EKTileSDataCacheEntry
{
public:
    EKTileSDataCacheEntry() = default;
    // Takes the record and stamps the entry with the current access time.
    explicit EKTileSDataCacheEntry(EKTileSData* pTile);
    ~EKTileSDataCacheEntry();

    EKTileSDataCacheEntry(const EKTileSDataCacheEntry&) = delete;
    EKTileSDataCacheEntry& operator=(const EKTileSDataCacheEntry&) = delete;

    EKTileSData* GetTileData() const { return m_pTile; }
    double GetLastAccess() const { return m_dLastAccess; }
    void SetLastAccess(double d) { m_dLastAccess = d; }

    // This entry's last access minus the other's; -1 when either side holds no record.
    double CompareAccessTime(const EKTileSDataCacheEntry* pOther) const;
    // -1 without a record or when the lengths differ; otherwise, from the last character
    // towards the first, the first difference (entry minus given, signed 8-bit); 0 when equal.
    int CompareTile(const EKString& strName) const;

    // A strictly increasing access time: later uses always compare greater.
    static double CurrentAccessTime();

private:
    double m_dLastAccess = 0.0;
    EKTileSData* m_pTile = nullptr;
};

// A bounded list of entries, most recently used at the front. Owns its entries. One thread.
class EKTileSDataCache
{
public:
    EKTileSDataCache() = default;
    virtual ~EKTileSDataCache();

    EKTileSDataCache(const EKTileSDataCache&) = delete;
    EKTileSDataCache& operator=(const EKTileSDataCache&) = delete;

    // The newest entry filed under the request key, moved to the front; none on a miss.
    EKTileSDataCacheEntry* AccessTile(int nLevel, int nRow, int nCol);
    EKTileSData* AccessTileData(int nLevel, int nRow, int nCol);
    // Puts the entry at the front, first destroying the least recently used one when full.
    void AddToCache(EKTileSDataCacheEntry* pEntry);
    void Release();
    // Sizes below 1 keep the current maximum.
    void SetMaxCacheSize(int nSize);
    int GetMaxCacheSize() const { return m_nMaxCacheSize; }
    int GetCount() const { return m_entries.GetCount(); }

private:
    EKList<EKTileSDataCacheEntry*> m_entries;
    int m_nMaxCacheSize = 100;
};

} // namespace EKC
