// EKBuilderUtility: static helpers of the builders.
#pragma once

#include "ekstring.h"

namespace EKC {

// Helpers shared by the builders; no state.
class EKBuilderUtility
{
public:
    virtual ~EKBuilderUtility() = default;

    // Registers the projection of a data file with the projection manager and answers its id;
    // 0 when the file tells no projection. A PROJ.4 text file is read as it is, a ".prj" (any
    // case) as ESRI text, any other file through its own spatial reference or its sidecar.
    static int LoadProject(const EKString& strPath);
    // Drops the registration held in nProjectId (when above 0), registers the PROJ.4 text in its
    // place and makes it current; false (nProjectId below 1) when the manager refuses it.
    static bool ReplaceProject(int& nProjectId, const EKString& strProj4);
};

} // namespace EKC
