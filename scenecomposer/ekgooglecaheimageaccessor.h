// EKGoogleCaheImageAccessor: samples a local tile cache in the Google tile numbering.
#pragma once

#include "ekimageaccessor.h"

namespace EKC {

// 2^L × 2^L Web Mercator tiles, columns from the west; the file name counts rows from the
// north ("<cache>/<level>/<row>/<row>_<col>.<ext>"), the tile records from the south. Rows
// beyond ±85.0511° take a fixed polar colour.
class EKGoogleCaheImageAccessor : public EKFileCaheImageAccessor
{
public:
    bool GetImageData(EKImageData* pImage, int nLevel, double dNorth, double dSouth, double dWest, double dEast,
                      int nCount, bool bFallback) override;
    using EKFileCaheImageAccessor::GetImageData;

    // The cache's root folder, without a trailing separator.
    void SetCachePath(const EKString& strPath) { m_strCachePath = strPath; }

private:
    // Fractional column and row (from the south) of a point given in radians.
    static void GetGoogleColRow(double& col, double& row, double lonRad, double latRad, int nLevel);

    EKString m_strCachePath;
};

} // namespace EKC
