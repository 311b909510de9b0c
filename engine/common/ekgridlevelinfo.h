// EKGridLevelInfo and EKGridLevelInfoList: the tile ranges per level of a tile cache.
#pragma once

#include <vector>

#include "ekgeobbox.h"

namespace EKC {

// The tiles one level of the system grid holds: rows and columns (inclusive), the lowest base
// and highest top height recorded, and the bag shape of the level.
struct EKGridLevelInfo
{
    int level = 0;
    int beginRow = 0;
    int endRow = 0;
    int beginCol = 0;
    int endCol = 0;
    double minZ = 0.0;
    double maxZ = 0.0;
    int bagRows = 4;
    int bagCols = 4;
    int flags = 0;
};

// One record per level, ordered by level; copies are deep.
class EKGridLevelInfoList
{
public:
    // Adds a record (the list keeps its own copy), keeping the order by level.
    void Add(const EKGridLevelInfo& info);
    // Widens the record of level to hold the tile and the height range zBase…zTop, making it
    // when the level has none.
    void UpdateLevelGridInfo(int level, int row, int col, double zBase, double zTop);
    // Sets box to the union of the records' tile rectangles (clamped to longitude ±180 and
    // latitude ±90) with their height range, and begin and end to the lowest and highest level.
    // False, and nothing changed, for an empty list.
    bool ComputeGeoRange(EKGeoBBox& box, int& begin, int& end) const;
    void Release() { m_records.clear(); }

    int GetCount() const { return (int)m_records.size(); }
    const EKGridLevelInfo& GetAt(int index) const { return m_records.at((size_t)index); }
    std::vector<EKGridLevelInfo>::const_iterator begin() const { return m_records.begin(); }
    std::vector<EKGridLevelInfo>::const_iterator end() const { return m_records.end(); }

private:
    std::vector<EKGridLevelInfo> m_records;
};

} // namespace EKC
