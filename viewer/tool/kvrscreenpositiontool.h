#pragma once

#include "ekpoint.h"
#include "ekvec.h"

namespace KVR {

class KVREngine;

// The geographic position under a widget pixel (longitude°, latitude°, metres above the
// sphere): a point or model feature gives its own position, anything else the terrain under
// it. The output keeps its value when nothing is found.
void GetGeoPositionAtScreenPoint(EKC::EKPoint3d& position, const EKC::EKPoint2i& screenPoint, KVREngine* engine);
// Where the ray through the pixel meets the terrain; false with the output unchanged when it
// misses.
bool GetTerrainPositionAtScreenPoint(int x, int y, EKC::EKPoint3d& position, KVREngine* engine);
// The last steps of the terrain ray: a hit in spherical coordinates (longitude°, latitude°,
// radius) becomes the output; a NaN longitude or latitude gives false and leaves it unchanged,
// and an exact (0, 0, 0) result is replaced by the engine's mouse point on the terrain.
bool TerrainPositionFromSpherical(const EKC::EKVec3d& spherical, const EKC::EKPoint3d& mousePoint,
                                  EKC::EKPoint3d& position);

} // namespace KVR
