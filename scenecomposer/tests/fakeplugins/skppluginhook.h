// What the ".skp" test plug-in takes from its tests (found with dlsym "SkpPluginHookOf").
#pragma once

#include <functional>
#include <string>

#include "ekarray.h"

namespace EKC {
class EKGeoModel;
}

struct SkpPluginHook
{
    // Fills the list that ReadFileToEntities hands back for the path; none set: no model.
    std::function<void(EKC::EKArray<EKC::EKGeoModel*>& models, const std::string& path)> models;
    // ReadFileToEntities calls so far.
    int reads = 0;
};
