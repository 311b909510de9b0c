// EKGdalDwgConverter: the DWG converter built on GDAL's read-only "CAD" driver.
#pragma once

#include "ekdwgconverter.h"

namespace EKC {

// Reads DWG R2000 drawings with GDAL's "CAD" driver and writes all their layers with the
// "DXF" driver; there is no DWG writer on this platform, so DxfToDwg always fails.
class EKGdalDwgConverter : public EKDwgConverter
{
public:
    bool DwgToDxf(const EKString& strDwg, const EKString& strDxf) override;
    bool DxfToDwg(const EKString& strDxf, const EKString& strDwg) override;
};

} // namespace EKC
