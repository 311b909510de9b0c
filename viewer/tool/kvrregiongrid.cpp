/*
 * Measures a longitude/latitude rectangle in metres, turns a spacing into sample counts and reads
 * terrain heights at the grid points. No state is kept between calls: Extent yields the lengths
 * that Count takes, and Count yields sizes that Sample can divide by.
 */
#include "tool/kvrregiongrid.h"

#include "ekggrid.h"
#include "ekmath.h"

#include <algorithm>
#include <cmath>

namespace KVR {

void KVRRegionGrid::Extent(const EKC::EKRect2d& bounds, double& dWidth, double& dHeight)
{
    constexpr double kSphereRadius = 6378137.0;
    using EKC::EKMath;
    const EKC::EKVec3d northWest = EKMath::SphericalToCartesianD(bounds.left, bounds.top, kSphereRadius);
    const EKC::EKVec3d northEast = EKMath::SphericalToCartesianD(bounds.right, bounds.top, kSphereRadius);
    const EKC::EKVec3d southWest = EKMath::SphericalToCartesianD(bounds.left, bounds.bottom, kSphereRadius);
    // The width is that of the top edge; the bottom edge differs unless both lie equally far from
    // the equator.
    dWidth = northWest.Distance(northEast);
    dHeight = northWest.Distance(southWest);
}

int64_t KVRRegionGrid::Count(double dExtent, int64_t nSpacing)
{
    // At least 2, because Sample divides by the count less one. 1000 m at a spacing of 300 m gives
    // 3.
    return nSpacing > 0 ? std::max<int64_t>(2, int64_t(std::floor(dExtent / double(nSpacing)))) : int64_t(2);
}

void KVRRegionGrid::Sample(EKC::EKGGrid* pGrid, const EKC::EKRect2d& bounds, int64_t nColumns, int64_t nRows,
                           EKC::EKPoint3d* pSamples, double& dLowest, double& dHighest)
{
    const double stepX = (bounds.right - bounds.left) / double(nColumns - 1);
    const double stepY = (bounds.top - bounds.bottom) / double(nRows - 1);
    dLowest = 0.0;
    dHighest = 0.0;
    // The first height replaces the initial 0, so terrain between 50 and 80 m reports 50 as its
    // lowest, not 0.
    bool first = true;
    for (int64_t i = 0; i < nRows; ++i) {
        const double lat = bounds.bottom + stepY * double(i);
        for (int64_t j = 0; j < nColumns; ++j) {
            const double lon = bounds.left + stepX * double(j);
            const double height = pGrid ? pGrid->GetHeight(lon, lat) : 0.0;
            if (first || height < dLowest)
                dLowest = height;
            if (first || height > dHighest)
                dHighest = height;
            first = false;
            if (pSamples)
                pSamples[i * nColumns + j] = EKC::EKPoint3d(lon, lat, height);
        }
    }
}

} // namespace KVR
