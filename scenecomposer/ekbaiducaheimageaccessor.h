// EKBaiduCaheImageAccessor: samples a local tile cache in the Baidu tile numbering.
#pragma once

#include "ekimageaccessor.h"

namespace EKC {

// Columns count eastwards from the prime meridian and rows northwards from the equator in
// Mercator metres (256 pixels a tile at level 18), both negative on the other side; files are
// "<cache>/<level>/<row>/<row>_<col>.<ext>". Rows beyond ±85.0511° take a fixed polar colour.
class EKBaiduCaheImageAccessor : public EKFileCaheImageAccessor
{
public:
    bool GetImageData(EKImageData* pImage, int nLevel, double dNorth, double dSouth, double dWest, double dEast,
                      int nCount, bool bFallback) override;
    using EKFileCaheImageAccessor::GetImageData;

    // The cache's root folder, without a trailing separator.
    void SetCachePath(const EKString& strPath) { m_strCachePath = strPath; }

private:
    // Fractional column and row of a point given in radians.
    static void GetColRow(double& col, double& row, double lonRad, double latRad, int nLevel);

    EKString m_strCachePath;
};

} // namespace EKC
