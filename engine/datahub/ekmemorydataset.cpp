/*
 * Sets up a feature dataset with an empty path and name "Memory".
 */
#include "ekmemorydataset.h"

namespace EKC {

EKMemoryDataset::EKMemoryDataset() : EKFeatureDataset(EKString(), std::make_unique<EKVectorSource>())
{
    SetName("Memory");
}

} // namespace EKC
