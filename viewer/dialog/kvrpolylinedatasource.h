#pragma once

namespace KVR {

// Where a road centre line came from.
enum PolylineDataSource {
    PolylineFromScene = 0,
    PolylineDrawn = 1,
};

} // namespace KVR
