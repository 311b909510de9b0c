#pragma once

namespace KVR {

// Where a range polygon came from.
enum PolygonDataSource {
    PolygonFromScene = 0,
    PolygonDrawn = 1,
};

} // namespace KVR
