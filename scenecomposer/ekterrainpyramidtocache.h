// EKTerrainPyramidToCache: unpacks the bags of a terrain ".zrp" into a terrain cache folder.
#pragma once

#include "ekbuilderdataprocessor.h"
#include "ekleveindexlinfo.h"
#include "ekstring.h"

namespace EKC {

// Writes the ".gtt" description at the save path and every stored bag, byte for byte, as
// L/Y/X.<ext> beside it; bags without a blob give no file. Bags are disposable cache entries
// (temporary name, renamed without a sync).
class EKTerrainPyramidToCache : public EKBuilderDataProcessor
{
public:
    EKTerrainPyramidToCache();

    // Path of the ".gtt" to write; the cache goes into its folder.
    void SetSavePath(const EKString& strPath) { m_strSavePath = strPath; }
    void SetSrcPath(const EKString& strPath) { m_strSrcPath = strPath; }
    // Without the dot.
    void SetCacheTileFileExt(const EKString& strExt) { m_strCacheTileFileExt = strExt; }
    void SetConvertRange(double dWest, double dSouth, double dEast, double dNorth, int nBeginLevel, int nEndLevel);
    void SetUseRestrictedRegion(bool bUse) { m_bUseRestrictedRegion = bUse; }

    // False, with nothing written, when the pyramid does not open or the description cannot be
    // saved; false on a cancel (what was written stays). Levels outside the pyramid's own are
    // left out.
    bool Convert() { return ConvertToOrvantaCache(); }

private:
    bool ConvertToOrvantaCache();

    EKString m_strSavePath;
    EKString m_strSrcPath;
    EKString m_strCacheTileFileExt = "gttz";
    EKSLevelBounds m_levelBounds;
    bool m_bUseRestrictedRegion = true;
};

} // namespace EKC
