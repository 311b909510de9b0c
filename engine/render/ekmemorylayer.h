// EKMemoryLayer: the scene's layer of temporary features, kept in memory only.
#pragma once

#include <cstdint>

#include "ekfeaturelayer.h"

namespace EKC {

// A feature layer over an EKMemoryDataset of its own; not part of the layer list. Tools add
// features, find them by name, remove them by ID and save them to a file.
class EKMemoryLayer : public EKFeatureLayer
{
public:
    EKMemoryLayer();
    ~EKMemoryLayer() override;

    // Removes the feature with that ID (found in folders too); false when there is none.
    bool RemoveFeatureByID(int64_t id);
};

} // namespace EKC
