/*
 * Supplies the polar row colours, tile file loading and latitude projection shared by Web Mercator
 * cache layouts.
 */
#include "ekwebcacheimagelayout.h"

#include <cmath>
#include <cstring>

#include "ekimageaccessor.h"
#include "ekimgutility.h"

namespace EKC {

// The latitude in degrees whose projected value is π, which makes the Mercator world square.
const double EKWebCacheImageLayout::kMaxMercatorLat = 85.05112877980659;
const double EKWebCacheImageLayout::kDegToRad = 0.017453292519943295;

bool EKWebCacheImageLayout::RowFill(double lat, unsigned char* pPixel) const
{
    static const unsigned char kNorth[4] = {0x63, 0x30, 0x21, 0xFF};
    // The limit itself is not polar: exactly at it the row still uses tiles.
    if (lat > kMaxMercatorLat)
        std::memcpy(pPixel, kNorth, 4);
    else if (lat < -kMaxMercatorLat)
        std::memset(pPixel, 0xFF, 4);
    else
        return false;
    return true;
}

EKImageData* EKWebCacheImageLayout::ReadFile(int level, int nFileRow, int col) const
{
    return EKImgUtility::LoadImageData(EKFileCaheImageAccessor::CacheTilePath(m_strFolder, level, nFileRow, col, m_strExt));
}

double EKWebCacheImageLayout::GeoLatToMecatorLat(double latRad)
{
    // The equator gives ln(tan(π/4)) = 0; values grow without bound towards the poles.
    return std::log(std::tan(latRad / 2.0 + M_PI / 4.0));
}

} // namespace EKC
