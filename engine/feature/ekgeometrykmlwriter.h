// EKGeometryKmlWriter: one geometry as a small KML 2.2 document.
#pragma once

#include "ekstring.h"

namespace EKC {

class EKGeometry;

// Writes a Document whose only child is one Placemark with the geometry's name, a LineStyle
// and PolyStyle from simple line and polygon styles, and a Point, LineString (a MultiGeometry
// of them for several parts) or Polygon with longitude,latitude,height coordinates.
class EKGeometryKmlWriter
{
public:
    // False for other kinds, empty geometries and failed writes (no file is left behind).
    static bool Write(const EKGeometry& geometry, const EKString& path);
};

} // namespace EKC
