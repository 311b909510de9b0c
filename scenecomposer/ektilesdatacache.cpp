/*
 * Keeps tile records in a list ordered by use, so that the tail is the one to drop when space is
 * needed. A lookup walks from the head and moves a hit to the front, while an insertion may first
 * destroy the tail. Entries own their records and the cache owns its entries, so a returned
 * pointer lasts only until its entry is evicted or released.
 */
#include "ektilesdatacache.h"

#include <atomic>
#include <cstdint>

#include "ektilesdata.h"

namespace EKC {

EKTileSDataCacheEntry::EKTileSDataCacheEntry(EKTileSData* pTile)
    : m_dLastAccess(CurrentAccessTime()), m_pTile(pTile)
{
}

EKTileSDataCacheEntry::~EKTileSDataCacheEntry()
{
    delete m_pTile;
}

double EKTileSDataCacheEntry::CurrentAccessTime()
{
    // A counter rather than a clock: the processor clock is per-process CPU time here and two
    // uses within one tick would compare equal.
    static std::atomic<uint64_t> s_tick{0};
    return (double)++s_tick;
}

double EKTileSDataCacheEntry::CompareAccessTime(const EKTileSDataCacheEntry* pOther) const
{
    if (!pOther || !m_pTile || !pOther->m_pTile)
        return -1.0;
    return m_dLastAccess - pOther->m_dLastAccess;
}

int EKTileSDataCacheEntry::CompareTile(const EKString& strName) const
{
    if (!m_pTile)
        return -1;
    const EKString strTile = m_pTile->GetTileName();
    const EKint nLength = strTile.GetLength();
    if (nLength != strName.GetLength())
        return -1;
    const char* a = strTile.Cstr();
    const char* b = strName.Cstr();
    // Only zero against non-zero is meaningful: "a1" against "a2" gives -1, the same value as
    // differing lengths.
    for (EKint i = nLength - 1; i >= 0; --i)
        if (a[i] != b[i])
            return (int)(signed char)a[i] - (int)(signed char)b[i];
    return 0;
}

EKTileSDataCache::~EKTileSDataCache()
{
    Release();
}

EKTileSDataCacheEntry* EKTileSDataCache::AccessTile(int nLevel, int nRow, int nCol)
{
    auto pos = m_entries.GetHeadPosition();
    bool bFront = true;
    while (!m_entries.IsEOF(pos))
    {
        // GetNext advances pos, so the entry's own position is kept for RemoveAt.
        const auto found = pos;
        EKTileSDataCacheEntry* pEntry = m_entries.GetNext(pos);
        const EKTileSData* pTile = pEntry->GetTileData();
        // Matches the request, not the actual tile, so a record filled from a coarser tile is
        // found again under the key first asked for.
        if (pTile && pTile->IsRequestTile(nLevel, nRow, nCol))
        {
            pEntry->SetLastAccess(EKTileSDataCacheEntry::CurrentAccessTime());
            if (!bFront)
            {
                m_entries.RemoveAt(found);
                m_entries.AddHead(pEntry);
            }
            return pEntry;
        }
        bFront = false;
    }
    return nullptr;
}

EKTileSData* EKTileSDataCache::AccessTileData(int nLevel, int nRow, int nCol)
{
    EKTileSDataCacheEntry* pEntry = AccessTile(nLevel, nRow, nCol);
    return pEntry ? pEntry->GetTileData() : nullptr;
}

void EKTileSDataCache::AddToCache(EKTileSDataCacheEntry* pEntry)
{
    if (!pEntry)
        return;
    // Only one entry leaves, even when the maximum was lowered below the count meanwhile.
    if (m_entries.GetCount() >= m_nMaxCacheSize && !m_entries.IsEmpty())
        delete m_entries.RemoveTail();
    // Duplicate keys are not merged; the newer entry is nearer the front and hides the older one,
    // which drifts to the tail.
    m_entries.AddHead(pEntry);
}

void EKTileSDataCache::Release()
{
    auto pos = m_entries.GetHeadPosition();
    while (!m_entries.IsEOF(pos))
        delete m_entries.GetNext(pos);
    // The list still holds the deleted pointers until this call.
    m_entries.RemoveAll();
}

void EKTileSDataCache::SetMaxCacheSize(int nSize)
{
    // Lowering the maximum evicts nothing: from 100 entries, each later insertion removes one and
    // adds one, so the count stays at 100.
    if (nSize >= 1)
        m_nMaxCacheSize = nSize;
}

} // namespace EKC
