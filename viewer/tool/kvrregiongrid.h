#pragma once

#include "ekpoint.h"
#include "ekrect.h"

#include <cstdint>

namespace EKC {
class EKGGrid;
} // namespace EKC

namespace KVR {

// A regular longitude/latitude grid of terrain heights over a region's bounding rectangle, as
// the terrain sampling dialogs lay it out: rows from the south, each from west to east.
class KVRRegionGrid
{
public:
    // East-west and north-south extent in metres: the chords from the north-west corner to the
    // north-east and to the south-west corner on a sphere of 6378137 m.
    static void Extent(const EKC::EKRect2d& bounds, double& dWidth, double& dHeight);
    // Samples along an extent for a spacing in metres: floor(extent / spacing), at least 2; a
    // spacing of 0 or less gives 2.
    static int64_t Count(double dExtent, int64_t nSpacing);
    // Heights of the grid's columns × rows points (at least 2 each) from the grid's height
    // query (0 without a grid), stored into pSamples (columns × rows points) when given; the
    // lowest and highest height sampled come back.
    static void Sample(EKC::EKGGrid* pGrid, const EKC::EKRect2d& bounds, int64_t nColumns, int64_t nRows,
                       EKC::EKPoint3d* pSamples, double& dLowest, double& dHighest);
};

} // namespace KVR
