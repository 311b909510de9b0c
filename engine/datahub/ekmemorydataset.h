// EKMemoryDataset: features that live only in memory, such as the scene's temporary ones.
#pragma once

#include "ekfeaturedataset.h"

namespace EKC {

// A feature dataset without a file: a plain vector source holds the list, each feature
// referenced until the dataset dies; SaveAs writes them through the writer of the target's
// extension.
class EKMemoryDataset : public EKFeatureDataset
{
public:
    EKMemoryDataset();
};

} // namespace EKC
