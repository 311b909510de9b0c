// EKRasterBuildPyramid: rebuilds the coarser levels of an image pyramid file into a new one.
#pragma once

#include <cstdint>

#include "ekarray.h"
#include "ekleveindexlinfo.h"
#include "ekrect.h"
#include "ekstring.h"
#include "ekzrpheader.h"
#include "ekzrpitembuilder.h"

namespace EKC {

// Keeps the source's finest level (in the ".zmq" encoding) and makes every coarser level down
// to a begin level that suits the extent, each tile from the four below it. Terrain pyramids are
// refused. The output is written under a temporary name and put at the save path only when the
// whole run succeeded; a failed or cancelled run leaves an older file there untouched. One
// thread; SetEscape may come from any.
class EKRasterBuildPyramid : public EKZRPItemBuilder
{
public:
    EKRasterBuildPyramid();
    ~EKRasterBuildPyramid() override;

    void SetSrcPath(const EKString& strPath) { m_strSrcPath = strPath; }
    void SetSavePath(const EKString& strPath) { m_strSavePath = strPath; }
    // Build always restricts its accessors; kept for callers that set it.
    void SetUseRestrictedRegion(bool bUse) { m_bUseRestrictedRegion = bUse; }
    // The part of the source to rebuild, cut to the source's bounds; empty (the default) means
    // the whole source. Every Build starts from this, never from an earlier run's region.
    void SetRestrictedRegion(const EKRect2d& region) { m_restrictedRegion = region; }

    // False for a source that does not open or is unusable, a terrain source, a region that
    // misses the source, an output that cannot be written, or a cancel.
    bool Build();

private:
    // Coarsest level that suits the header's extent for 256-sample tiles, at least 1.
    int CalcBeginLevel() const;

    EKString m_strSavePath;
    EKString m_strSrcPath;
    bool m_bUseRestrictedRegion = false;
    EKRect2d m_restrictedRegion;
    // The region of the current run: the set region cut to the source's bounds.
    EKRect2d m_region;
    EKZRPHeader m_header;
    EKArray<EKLeveIndexlInfo> m_levelIndexInfo;
};

} // namespace EKC
