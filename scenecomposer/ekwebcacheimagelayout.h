// EKWebCacheImageLayout: what the Baidu and Google cache layouts share.
#pragma once

#include "ekrect.h"
#include "ektilelayout.h"

namespace EKC {

// Web Mercator caches: polar rows take a fixed colour, the restriction rectangle is tested
// without tolerance, and parents are searched down to level 1.
class EKWebCacheImageLayout : public EKTileLayout
{
public:
    EKWebCacheImageLayout(bool bRestrict, const EKRect2d& region) : m_bRestrict(bRestrict), m_region(region) {}

    bool RowFill(double lat, unsigned char* pPixel) const override;
    bool Accept(double lon, double lat) const override { return !m_bRestrict || m_region.PtInRect(lon, lat); }
    int LowestLevel() const override { return 1; }

    static const double kMaxMercatorLat;
    static const double kDegToRad;
    // ln(tan(lat/2 + π/4)) of a latitude in radians.
    static double GeoLatToMecatorLat(double latRad);

private:
    bool m_bRestrict;
    EKRect2d m_region;
};

} // namespace EKC
