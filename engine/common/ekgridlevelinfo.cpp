/*
 * Keeps a sorted list of per-level tile ranges and derives the geographic extent from it.
 * UpdateLevelGridInfo widens a level's range tile by tile and goes through Add for a new level,
 * and ComputeGeoRange relies on that order to read the level limits from the two ends.
 */
#include "ekgridlevelinfo.h"

#include <algorithm>

#include "ekmath.h"

namespace EKC {

void EKGridLevelInfoList::Add(const EKGridLevelInfo& info)
{
    // upper_bound puts a record after those of equal level, so earlier ones keep their place.
    auto at = std::upper_bound(m_records.begin(), m_records.end(), info.level,
                               [](int level, const EKGridLevelInfo& r) { return level < r.level; });
    m_records.insert(at, info);
}

void EKGridLevelInfoList::UpdateLevelGridInfo(int level, int row, int col, double zBase, double zTop)
{
    for (EKGridLevelInfo& r : m_records)
    {
        if (r.level != level)
            continue;
        r.beginRow = std::min(r.beginRow, row);
        r.endRow = std::max(r.endRow, row);
        r.beginCol = std::min(r.beginCol, col);
        r.endCol = std::max(r.endCol, col);
        r.minZ = std::min(r.minZ, zBase);
        r.maxZ = std::max(r.maxZ, zTop);
        return;
    }
    EKGridLevelInfo info;
    info.level = level;
    // The first tile is both ends of the range; starting from the default 0 would wrongly stretch
    // it to row and column 0.
    info.beginRow = info.endRow = row;
    info.beginCol = info.endCol = col;
    info.minZ = zBase;
    info.maxZ = zTop;
    Add(info);
}

bool EKGridLevelInfoList::ComputeGeoRange(EKGeoBBox& box, int& begin, int& end) const
{
    if (m_records.empty())
        return false;
    // Gathered in a local, so box is written only on success.
    EKGeoBBox range;
    for (const EKGridLevelInfo& r : m_records)
    {
        const EKRect2d sw = EKMath::CalcTileBounds(r.level, r.beginRow, r.beginCol);
        const EKRect2d ne = EKMath::CalcTileBounds(r.level, r.endRow, r.endCol);
        EKGeoBBox tiles;
        tiles.SetValue(sw.left, ne.right, sw.bottom, ne.top, r.minZ, r.maxZ);
        range.Merge(tiles);
    }
    range.ClampToLatLonRange();
    box = range;
    // Add keeps the records ordered by level.
    begin = m_records.front().level;
    end = m_records.back().level;
    return true;
}

} // namespace EKC
