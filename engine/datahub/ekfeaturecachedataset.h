// EKFeatureCacheDataset: the features of a feature tile cache (".gft" description and its tiles).
#pragma once

#include <cstdint>
#include <unordered_set>

#include "ekfeaturedataset.h"

namespace EKC {

// Reads the "DataDefine" description of type "FeatureCache": its "LocalPath" ("./" = the
// description's folder), "FileExt" and the rows and columns of every "LevelInfo" of "Levels";
// every tile file "<local>/<level>/<row>/<col>.<ext>" that exists adds its features, each ID
// once (a feature stored in several tiles shows once). Linked files resolve against the local
// folder, where the cache builder keeps them. The features live in memory.
class EKFeatureCacheDataset : public EKFeatureDataset
{
public:
    explicit EKFeatureCacheDataset(const EKString& dataPath);

    // False, with a log line, when the description cannot be read or has no "DataDefine".
    bool Open(const EKString& path);
    // Tile files read by Open.
    int GetTileCount() const { return m_nTiles; }

private:
    // Adds the tile's features whose IDs are not in ids yet.
    void ReadTile(const EKString& tile, const EKString& dataDir, std::unordered_set<int64_t>& ids);

    int m_nTiles = 0;
};

} // namespace EKC
