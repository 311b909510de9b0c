// EKSceneGraphPlugin: the accessor plug-in for 3D models that OpenSceneGraph reads and writes.
#pragma once

#include "ekfeaturepagelodnodedataaccessor.h"
#include "ekstring.h"

namespace EKC {

// Path of the model file most recently read; the geo-model converter resolves texture names
// against its folder. Written and read only inside an EKCodePageBracket.
extern EKString m_gCurModelPath;

// The model accessor serving ".osg", ".osgb", ".dae" and ".obj" (the plug-in manager also
// routes further scene-graph extensions here by the library's name). It holds nothing beyond
// the extension list; every public operation runs inside an EKCodePageBracket.
class EKSceneGraphPlugin : public EKFeaturePageLODNodeDataAccessor
{
public:
    EKSceneGraphPlugin();
    EKSceneGraphPlugin(const EKSceneGraphPlugin& other);
    EKSceneGraphPlugin& operator=(const EKSceneGraphPlugin& other);
    ~EKSceneGraphPlugin() override;

    // "OsgDataAccessor".
    EKString GetPuginName() override;
};

} // namespace EKC
