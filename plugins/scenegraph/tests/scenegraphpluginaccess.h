// The scene-graph plug-in's private reading of binary nodes, for its tests, fuzz target and
// benchmark.
#pragma once

#include "ekscenegraphplugin.h"

namespace EKC {

struct EKSceneGraphPluginAccess
{
    static unsigned char ReadBinNodeFile(EKSceneGraphPlugin& plugin, EKBinModelNode* node, const EKString& path)
    {
        return plugin.ReadBinNodeFile(node, path);
    }
};

} // namespace EKC
