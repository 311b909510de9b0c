/*
 * Maps points to index items, items to bounds in degrees, and a header to the place of each
 * level's index entries, on a grid whose tile edge halves with every level.
 */
#include "ekzrpgrid.h"

#include <cmath>

#include "ekmath.h"
#include "ekzrplayoutwriter.h"

namespace EKC {

void EKZRPGrid::ItemRC(const EKZRPHeader& header, int& nRow, int& nCol, double dLon, double dLat, int nLevel)
{
    if (header.GetGeoGridType() != EKGGT_SYSTEM)
        return;
    const double s = 360.0 / std::ldexp(1.0, nLevel);
    // Rows use the longitude function too, as they also count from −180. Integer division turns
    // tiles into bags: with two columns per bag, tile column 6 is in item 3.
    nRow = EKMath::GetColFromLongitudeD(dLat, s) / header.GetTileBagRows();
    nCol = EKMath::GetColFromLongitudeD(dLon, s) / header.GetTileBagCols();
}

EKRect2d EKZRPGrid::ItemBounds(const EKZRPHeader& header, int nLevel, int nRow, int nCol)
{
    const double s = 360.0 / std::ldexp(1.0, nLevel);
    const double bw = header.GetTileBagCols() * s;
    const double bh = header.GetTileBagRows() * s;
    // At level 3 with 2 × 2 bags an item spans 90 degrees, so row 2, column 3 has west 90 and
    // south 0.
    const double west = nCol * bw - 180.0;
    const double south = nRow * bh - 180.0;
    return EKRect2d(west, south + bh, west + bw, south);
}

uint64_t EKZRPGrid::LevelRecords(const EKZRPHeader& header, EKArray<EKLeveIndexlInfo>& records)
{
    records.RemoveAll();
    records.SetSize(header.GetEndLevel() + 1);
    double west, south, east, north;
    header.GetBounds(west, south, east, north);
    uint64_t nEntries = 0;
    for (int level = header.GetBeginLevel(); level <= header.GetEndLevel(); ++level)
    {
        EKLeveIndexlInfo& info = records[level];
        ItemRC(header, info.rowMin, info.colMin, west, south, level);
        ItemRC(header, info.rowMax, info.colMax, east, north, level);
        // Levels lie back to back: after 4 entries of 12 bytes the next level starts at 188 + 48 =
        // 236.
        info.offset = EKZRPLayoutWriter::INDEX_POS + nEntries * EKZRPLayoutWriter::ENTRY_SIZE;
        // Bounds within ±360° keep every level's count far below 2^64 / 12.
        nEntries += uint64_t(int64_t(info.colMax) - info.colMin + 1) * uint64_t(int64_t(info.rowMax) - info.rowMin + 1);
    }
    return nEntries;
}

} // namespace EKC
