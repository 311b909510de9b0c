// Cutting a textured binary model into texture tiles of at most a given size.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "ekstring.h"

namespace EKC {

class EKBinModelNode;
class EKFeaturePageLODNode;

// First and last pixel of each tile along an axis of size pixels: tiles of tileSize overlapping
// by 5 pixels, the last one ending at the edge; none is longer than tileSize (which is at least 8).
std::vector<std::pair<int, int>> TileSpans(int size, int tileSize);

// Writes a tile node as a model file; false when it could not be written.
using EKTileWriter = std::function<bool(EKFeaturePageLODNode&, const EKString&)>;

// For every texture of model: its tiles saved as "<prefix><image title><col>_<row><ext>", and
// the geometry of the root's children that uses it, clipped per tile, written through writeTile
// as "<prefix><model title><texture>_<col>_<row><model ext>" (empty tiles too). A texture whose
// pixels cannot be had is skipped. False when any tile image or model could not be written.
bool SplitModelTextures(const EKBinModelNode& model, const EKString& modelPath, const EKString& prefix, int tileSize,
                        const EKTileWriter& writeTile);

} // namespace EKC
