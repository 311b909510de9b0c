// EKGlobeTiles: the globe's surface as a quadtree of tiles with imagery and terrain.
#pragma once

#include <cstdint>
#include <memory>

#include "ekvec.h"

namespace EKC {

class EKLayer;
class EKLayers;
class EKRenderArgs;
class EKTerrain;
class EKTerrains;
struct EKFrameContext;

// Tile (L, r, c) spans 360 / 2^L degrees both ways, rows and columns counted from -180; the
// eight tiles of level 2 are the roots. Each frame the visible tiles are chosen (frustum,
// horizon, 256-px split rule), their missing imagery and terrain is queued on the loader, and
// every tile whose four children are not all ready is drawn itself. Imagery: the built-in base
// under the image layers of the list (index 0 on top), at most 8 units. Textures live in an
// LRU cache bounded by the tile-memory budget. All members run on the GUI thread except
// HasResults, which any thread may call.
class EKGlobeTiles
{
public:
    EKGlobeTiles(EKLayers* layers, EKTerrains* terrains, EKRenderArgs* args);
    ~EKGlobeTiles();
    EKGlobeTiles(const EKGlobeTiles&) = delete;
    EKGlobeTiles& operator=(const EKGlobeTiles&) = delete;

    // Moves finished loads to the GPU within the frame's upload budget; true when anything
    // visible changed.
    bool DrainResults(EKFrameContext& frame);
    // Chooses, requests and draws the tiles of the frame.
    void Draw(EKFrameContext& frame);

    // Results are waiting for the GUI thread.
    bool HasResults() const;
    // The grid's contour settings differ from what the last frame drew.
    bool ContoursChanged() const;
    bool IsLoaderIdle() const;
    // Forget the source's tiles everywhere and fetch them again.
    void Reload(EKLayer* layer);
    void Reload(EKTerrain* terrain);
    // A layer or terrain leaves: its jobs go, late results for it are dropped.
    void Forget(const void* source);

    // Bilinear height in metres (no exaggeration) of the deepest loaded terrain tile holding
    // the point; 0 where none is loaded.
    double GetHeight(double lon, double lat) const;
    // Nearest point where the ray meets the tile meshes drawn last (exaggerated heights).
    bool IntersectRay(const EKVec3d& origin, const EKVec3d& direction, EKVec3d& hit) const;

    // Bumped whenever terrain heights arrive or leave (or the terrains taking part change):
    // what is placed on the ground is placed again when it changed.
    uint64_t GetTerrainVersion() const;

    // Tiles drawn in the last frame, and the tiles held (tests, benchmark).
    int GetDrawnTileCount() const;
    int GetCachedTileCount() const;
    // Jobs waiting for a worker.
    int GetQueuedJobCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};

} // namespace EKC
