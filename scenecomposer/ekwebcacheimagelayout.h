// EKWebCacheImageLayout: what the Baidu and Google cache layouts share.
#pragma once

#include "ekrect.h"
#include "ekstring.h"
#include "ektilelayout.h"

namespace EKC {

// Web Mercator caches: polar rows take a fixed colour, the restriction rectangle is tested
// without tolerance, parents are searched down to level 1, and points are located by the
// scheme's own function of radians.
class EKWebCacheImageLayout : public EKTileLayout
{
public:
    // Fractional column and row of a point in radians at a level.
    typedef void (*ColRowFunc)(double& col, double& row, double lonRad, double latRad, int level);

    EKWebCacheImageLayout(bool bRestrict, const EKRect2d& region, const EKString& strFolder, const EKString& strExt,
                          ColRowFunc colRow)
        : m_bRestrict(bRestrict), m_region(region), m_strFolder(strFolder), m_strExt(strExt), m_colRow(colRow)
    {
    }

    bool RowFill(double lat, unsigned char* pPixel) const override;
    bool Accept(double lon, double lat) const override { return !m_bRestrict || m_region.PtInRect(lon, lat); }
    void Locate(double lon, double lat, int level, double& col, double& row) const override
    {
        m_colRow(col, row, lon * kDegToRad, lat * kDegToRad, level);
    }
    int LowestLevel() const override { return 1; }

    static const double kMaxMercatorLat;
    static const double kDegToRad;
    // ln(tan(lat/2 + π/4)) of a latitude in radians.
    static double GeoLatToMecatorLat(double latRad);

protected:
    // The cache file of a tile whose file row is nFileRow.
    EKImageData* ReadFile(int level, int nFileRow, int col) const;

private:
    bool m_bRestrict;
    EKRect2d m_region;
    EKString m_strFolder;
    EKString m_strExt;
    ColRowFunc m_colRow;
};

} // namespace EKC
