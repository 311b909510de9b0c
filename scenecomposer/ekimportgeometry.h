// Geometry shared by the raster import workers: item bounds in the source's projection and the
// source position of a sample.
#pragma once

#include "ekpoint.h"
#include "ekrect.h"

namespace EKC {

class EKRasterSource;

// The bounds of an item (longitude/latitude degrees, or Web Mercator metres) in the current
// projection of the projection manager: the south-west corner and n points along each edge;
// the north-east corner itself is left out.
EKRect2d TileBoundsToProBounds(const EKRect2d& bounds, int nSteps, bool bWebMercator);

// Where a sample at (x, y) of an item lies in the source's coordinates: the grid's own
// coordinates for a source that is not projected (Web Mercator metres become degrees), else the
// current projection.
EKPoint2d SamplePointInSource(double x, double y, bool bWebMercator, bool bProjected);

// Pixels per unit of the source's geo bounds across and up: (pixels − 1) / extent, 0 for an
// empty extent.
void SourcePixelsPerUnit(EKRasterSource& source, double& dPerX, double& dPerY);

} // namespace EKC
