/*
 * Answers image requests from a folder of Web Mercator tiles by handing a tile layout to the
 * shared SampleRect. The layout turns fractional positions into tile numbers and flips the row
 * when a file is read, since rows count from the south in memory and from the north on disk.
 */
#include "ekgooglecaheimageaccessor.h"

#include <algorithm>
#include <cmath>

#include "ekwebcacheimagelayout.h"

namespace EKC {

namespace {

class GoogleLayout : public EKWebCacheImageLayout
{
public:
    GoogleLayout(const EKImageAccessor& accessor, const EKString& strFolder, const EKString& strExt, ColRowFunc colRow)
        : EKWebCacheImageLayout(accessor.IsUseRestrictedRegion(), accessor.GetRestrictedRegion(), strFolder, strExt,
                                colRow)
    {
    }
    // The east and north edges belong to the last tile.
    void TileOf(double col, double row, int level, int& nCol, int& nRow) const override
    {
        // At level 3 nLast is 7: longitude 180° gives column 8.0, which is brought back to 7.
        const int nLast = (1 << level) - 1;
        nCol = std::min(ToIndex(std::trunc(col)), nLast);
        nRow = std::min(ToIndex(std::trunc(row)), nLast);
    }
    // File names count rows from the north.
    EKImageData* ReadTile(int level, int row, int col) override { return ReadFile(level, (1 << level) - 1 - row, col); }
};

} // namespace

void EKGoogleCaheImageAccessor::GetGoogleColRow(double& col, double& row, double lonRad, double latRad, int nLevel)
{
    // The Mercator square has side 2π and its centre at 0, 0. At level 1 a tile spans π, so
    // longitude and latitude 0 give column 1.0 and row 1.0.
    const double dTile = 2.0 * M_PI / std::ldexp(1.0, nLevel);
    col = (lonRad + M_PI) / dTile;
    row = (EKWebCacheImageLayout::GeoLatToMecatorLat(latRad) + M_PI) / dTile;
}

bool EKGoogleCaheImageAccessor::GetImageData(EKImageData* pImage, int nLevel, double dNorth, double dSouth,
                                             double dWest, double dEast, int nCount, bool bFallback)
{
    // Levels beyond 30 have no tile numbers in an int.
    if (nLevel < 0 || nLevel > 30)
        return false;
    GoogleLayout layout(*this, m_strCachePath, m_strFileExt, &EKGoogleCaheImageAccessor::GetGoogleColRow);
    return SampleRect(layout, pImage, nLevel, dNorth, dSouth, dWest, dEast, nCount, bFallback);
}

} // namespace EKC
