// EKImagePyramidToCache: unpacks a ".zrp" image pyramid into a tile folder of the system's layout.
#pragma once

#include "ekbuilderdataprocessor.h"
#include "ekrect.h"
#include "ekstring.h"

namespace EKC {

// Writes the description at the save path (a ".git" that EKImageCacheToPyramid::LoadGIT
// reads) and the tiles "<level>/<row>/<col>.<ext>" beside it, decoded from the pyramid and
// encoded in the extension's format.
class EKImagePyramidToCache : public EKBuilderDataProcessor
{
public:
    void SetSavePath(const EKString& strPath) { m_strSavePath = strPath; }
    void SetSrcPath(const EKString& strPath) { m_strSrcPath = strPath; }
    // Without the dot.
    void SetCacheTileFileExt(const EKString& strExt) { m_strCacheTileFileExt = strExt; }
    void SetConvertRange(double dWest, double dSouth, double dEast, double dNorth, int nBeginLevel, int nEndLevel);
    void SetUseRestrictedRegion(bool bUse) { m_bUseRestrictedRegion = bUse; }

    // False, with nothing written, when the pyramid does not open or the description cannot be
    // saved; false on a cancel (the tiles written stay).
    bool Convert() { return ConvertToOrvantaCache(); }

private:
    bool ConvertToOrvantaCache();

    EKString m_strSavePath;
    EKString m_strSrcPath;
    EKString m_strCacheTileFileExt = "jpeg";
    EKRect2d m_convertRange;
    int m_nBeginLevel = 0;
    int m_nEndLevel = 0;
    bool m_bUseRestrictedRegion = true;
};

} // namespace EKC
