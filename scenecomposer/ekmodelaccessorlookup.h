// FindModelAccessor: the model plug-in serving a file extension, as the model builders use it.
#pragma once

#include <memory>

#include "ekbbox.h"
#include "ekfeaturedataaccessor.h"
#include "ekstring.h"

namespace EKC {

// A new model plug-in object of the plug-in manager for ext (".osgb"), owned by the caller;
// null when no plug-in serves it or the one found is no feature-data accessor.
std::unique_ptr<EKFeatureDataAccessor> FindModelAccessor(const EKString& ext);

// Merges into box the model box of an ".osgb" file as the ".osgb" plug-in reads it; nothing when
// the file is missing or no plug-in serves it.
void MergeModelFileBox(const EKString& osgbPath, EKBBox& box);

} // namespace EKC
