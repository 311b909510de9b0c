// EKDwgConverter: turns DWG drawings into DXF files and back for the drafting plug-in.
#pragma once

#include "ekstring.h"

namespace EKC {

// Converts between a DWG drawing and a DXF file (AC1021, precision 16, where the converter can
// choose); each call writes only its target and returns false, after one log line, when it
// cannot.
class EKDwgConverter
{
public:
    virtual ~EKDwgConverter() = default;
    virtual bool DwgToDxf(const EKString& strDwg, const EKString& strDxf) = 0;
    virtual bool DxfToDwg(const EKString& strDxf, const EKString& strDwg) = 0;
};

} // namespace EKC

// Sets the converter DraftingPlugin uses (not owned; it must outlive its use); null restores
// the default one, which works through GDAL.
extern "C" void EKSetDwgConverter(EKC::EKDwgConverter* pConverter);
