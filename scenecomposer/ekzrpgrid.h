// EKZRPGrid: item addresses, bounds and index layout of a pyramid header's grid.
#pragma once

#include <cstdint>

#include "ekarray.h"
#include "ekleveindexlinfo.h"
#include "ekrect.h"
#include "ekzrpheader.h"

namespace EKC {

// The system's longitude/latitude grid as a header sees it: at level L a tile spans 360 / 2^L
// degrees, rows and columns count from −180, and an item is a bag of the header's bag rows ×
// bag columns tiles. Shared by the pyramid readers and writers of the scene builder.
class EKZRPGrid
{
public:
    // Item row and column of a point; left alone unless the header's grid type is 0.
    static void ItemRC(const EKZRPHeader& header, int& nRow, int& nCol, double dLon, double dLat, int nLevel);
    // Longitude/latitude bounds of an item.
    static EKRect2d ItemBounds(const EKZRPHeader& header, int nLevel, int nRow, int nCol);
    // records[0 … end level]: each level's item rectangle (from the items of the header's
    // south-west and north-east corners) and the offset of its first entry, the first level's at
    // byte 188; levels below the first stay zero. Answers the number of entries. The header
    // must be usable (EKZRPHeader::IsUsable).
    static uint64_t LevelRecords(const EKZRPHeader& header, EKArray<EKLeveIndexlInfo>& records);
};

} // namespace EKC
