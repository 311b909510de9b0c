// EKMarkerCacheBuilder: files point and marker features into a feature tile cache with a limit per tile.
#pragma once

#include <string>
#include <unordered_map>

#include "ekfeaturecachebuilderbase.h"
#include "ekpoint.h"

namespace EKC {

class EKFeature;
class EKFeatureList;

// A point tries the levels from the begin level to the end level, coarse to fine, and goes
// into the first tile under it that holds fewer than the limit; when all are full it goes
// into the least filled of them (the coarser on a tie) or, with skip-when-full, is dropped.
// The counts are read from the tile files, so a reopened cache fills on from where it stood;
// one builder at a time writes a cache, so a count read stays true until it writes that tile.
// Rows and columns use the exact cell size 360/2^L of every level.
class EKMarkerCacheBuilder : public EKFeatureCacheBuilderBase
{
public:
    EKMarkerCacheBuilder() = default;
    explicit EKMarkerCacheBuilder(const EKString& descriptionPath) : EKFeatureCacheBuilderBase(descriptionPath) {}
    virtual ~EKMarkerCacheBuilder() = default;

    // 0 or less: every point goes to the end level's tile.
    void SetMaxCountOneTile(int count) { m_nMaxCountOneTile = count; }
    int GetMaxCountOneTile() const { return m_nMaxCountOneTile; }
    void SetSkipWhenFill(unsigned char skip) { m_bSkipWhenFill = skip != 0; }
    unsigned char IsSkipWhenFill() const { return m_bSkipWhenFill ? 1 : 0; }

    void BuildCacheByDatasets();
    // False when the description can be neither read nor written (nothing is then added).
    bool OpenCacheForWrite(const EKString& path);
    // Points (300) and markers (301) only, and only once a description is open.
    void AddFeatureToCache(EKFeature* feature);
    void AddFeaturesToCache(EKFeatureList* list);

private:
    // True when both are inside the grid.
    bool ComupteRC(const EKPoint3d& position, int level, int& row, int& col) const;
    // The first tile with room, coarse to fine; else false with the least filled tile tried
    // (level 0, row 0, column 0 when no level was tried).
    bool FindTile(const EKPoint3d& position, int& level, int& row, int& col) const;
    // The tile's "Features"/"Count"; 0 when the file is missing, unreadable or has none.
    // Read once and kept until this builder writes the tile again.
    int GetTileCount(const EKString& tilePath) const;
    static int ReadTileCount(const EKString& tilePath);

    bool m_bSkipWhenFill = false;
    int m_nMaxCountOneTile = 10;
    mutable std::unordered_map<std::string, int> m_tileCounts;
};

} // namespace EKC
