/*
 * Samples map images from tiles cached on disk by describing their numbering to a shared sampler.
 * Each GetImageData call builds a layout for the accessor's folder and region and passes it to
 * SampleRect; GetColRow supplies fractional tile positions, and the layout turns them into tile
 * indices, parent tiles and file reads.
 */
#include "ekbaiducaheimageaccessor.h"

#include <cmath>

#include "ekwebcacheimagelayout.h"

namespace EKC {

namespace {

const double kEarthRadius = 6378137.0;

class BaiduLayout : public EKWebCacheImageLayout
{
public:
    BaiduLayout(const EKImageAccessor& accessor, const EKString& strFolder, const EKString& strExt, ColRowFunc colRow)
        : EKWebCacheImageLayout(accessor.IsUseRestrictedRegion(), accessor.GetRestrictedRegion(), strFolder, strExt,
                                colRow)
    {
    }
    void TileOf(double col, double row, int, int& nCol, int& nRow) const override
    {
        // Floor rather than a cast, because indices go negative: -0.5 belongs to tile -1, not to
        // tile 0.
        nCol = ToIndex(std::floor(col));
        nRow = ToIndex(std::floor(row));
    }
    // Halved toward zero: -5 becomes -2.
    void Parent(int& row, int& col) const override
    {
        row /= 2;
        col /= 2;
    }
    double ParentFraction(double v) const override { return v - std::floor(v); }
    EKImageData* ReadTile(int level, int row, int col) override { return ReadFile(level, row, col); }
};

} // namespace

void EKBaiduCaheImageAccessor::GetColRow(double& col, double& row, double lonRad, double latRad, int nLevel)
{
    // Tiles per Mercator metre: 1/256 at level 18, halved with each level below, so 1/1024 at
    // level 16.
    const double scale = std::ldexp(1.0, nLevel - 18) / 256.0;
    col = kEarthRadius * lonRad * scale;
    row = kEarthRadius * EKWebCacheImageLayout::GeoLatToMecatorLat(latRad) * scale;
}

bool EKBaiduCaheImageAccessor::GetImageData(EKImageData* pImage, int nLevel, double dNorth, double dSouth,
                                            double dWest, double dEast, int nCount, bool bFallback)
{
    // Beyond level 30 the parent search alone would take ages; no cache numbers such levels.
    if (nLevel < 0 || nLevel > 30)
        return false;
    BaiduLayout layout(*this, m_strCachePath, m_strFileExt, &EKBaiduCaheImageAccessor::GetColRow);
    return SampleRect(layout, pImage, nLevel, dNorth, dSouth, dWest, dEast, nCount, bFallback);
}

} // namespace EKC
