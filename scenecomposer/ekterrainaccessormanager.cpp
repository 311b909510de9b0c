/*
 * Passes calls on to an ordered list of terrain sources. Tile requests stop at the first source
 * that answers, so registration order is priority, and the answers of several sources are never
 * merged. Settings and level queries visit every source. A setting reaches only the sources
 * registered at that moment, so sources have to be added before it is made.
 */
#include "ekterrainaccessormanager.h"

#include <algorithm>

#include "ekterrainaccessor.h"

namespace EKC {

namespace {

// Calls f with every source in registration order until f answers true.
template <class F>
void ForEach(const EKList<EKTerrainAccessor*>& accessors, F f)
{
    auto pos = accessors.GetHeadPosition();
    while (!accessors.IsEOF(pos))
        if (f(accessors.GetNext(pos)))
            return;
}

// The largest (or smallest) level the sources answer; the fallback without sources.
int Extreme(const EKList<EKTerrainAccessor*>& accessors, int (EKTerrainAccessor::*level)(int), int nSamples,
            int fallback, bool largest)
{
    int result = fallback;
    bool bAny = false;
    ForEach(accessors, [&](EKTerrainAccessor* p) {
        const int n = (p->*level)(nSamples);
        // The first answer replaces the fallback instead of competing with it: a lone start level
        // of 120 gives 120, not the fallback 100.
        result = !bAny ? n : largest ? std::max(result, n) : std::min(result, n);
        bAny = true;
        return false;
    });
    return result;
}

} // namespace

EKTerrainAccessorManager::~EKTerrainAccessorManager()
{
    Release();
}

void EKTerrainAccessorManager::AddTerrainAccessor(EKTerrainAccessor* pAccessor)
{
    // A source may be added only once, since Release deletes every entry of the list.
    if (pAccessor)
        m_accessors.AddTail(pAccessor);
}

void EKTerrainAccessorManager::SetRectFilledIn(const EKRect2d& rect)
{
    // This copy only serves GetRectFilledIn; the sources work from their own.
    m_rectFilledIn = rect;
    ForEach(m_accessors, [&](EKTerrainAccessor* p) {
        p->SetRectFilledIn(rect);
        return false;
    });
}

void EKTerrainAccessorManager::SetSmoothRangeFilledIn(double dRange)
{
    m_dSmoothRange = dRange;
    ForEach(m_accessors, [&](EKTerrainAccessor* p) {
        p->SetSmoothRangeFilledIn(dRange);
        return false;
    });
}

short* EKTerrainAccessorManager::GetTerrainTile(int nLevel, int nRow, int nCol)
{
    short* pTile = nullptr;
    // The assignment stores the answer and its null test ends the walk. The array stays the
    // property of the source that gave it, so the caller must not free it.
    ForEach(m_accessors, [&](EKTerrainAccessor* p) { return (pTile = p->GetTerrainTile(nLevel, nRow, nCol)) != nullptr; });
    return pTile;
}

EKTileSTerrain* EKTerrainAccessorManager::GetTerrainTileAt(int nLevel, double dNorth, double dSouth, double dWest,
                                                           double dEast, int nSampleSize, float fScale)
{
    EKTileSTerrain* pTile = nullptr;
    ForEach(m_accessors, [&](EKTerrainAccessor* p) {
        // A source whose samples are all zero also answers null, which hands the request to the
        // next one. Unlike the array of GetTerrainTile, this grid belongs to the caller.
        pTile = p->GetTerrainTileAt(nLevel, dNorth, dSouth, dWest, dEast, nSampleSize, fScale);
        return pTile != nullptr;
    });
    return pTile;
}

int EKTerrainAccessorManager::ComputeSkyfoldEndLevel(int nSamples)
{
    return Extreme(m_accessors, &EKTerrainAccessor::ComputeSkyfoldEndLevel, nSamples, 0, true);
}

int EKTerrainAccessorManager::ComputeSkyfoldStartLevel(int nSamples)
{
    // Without sources the start level is 100 and the end level 0, so a loop from start to end does
    // nothing.
    return Extreme(m_accessors, &EKTerrainAccessor::ComputeSkyfoldStartLevel, nSamples, 100, false);
}

void EKTerrainAccessorManager::SetRestricRegion(const EKRect2d& rect)
{
    ForEach(m_accessors, [&](EKTerrainAccessor* p) {
        p->SetRestricRegion(rect);
        return false;
    });
}

void EKTerrainAccessorManager::SetUseRestricRegion(bool bUse)
{
    ForEach(m_accessors, [&](EKTerrainAccessor* p) {
        p->SetUseRestricRegion(bUse);
        return false;
    });
}

void EKTerrainAccessorManager::Release()
{
    ForEach(m_accessors, [](EKTerrainAccessor* p) {
        delete p;
        return false;
    });
    // Drops the dead pointers, so a second Release, such as the destructor's, finds nothing to
    // delete and new sources can be added.
    m_accessors.RemoveAll();
}

} // namespace EKC
