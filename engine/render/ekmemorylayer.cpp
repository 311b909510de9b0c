#include "ekmemorylayer.h"

#include "ekfeaturelist.h"
#include "ekmemorydataset.h"

namespace EKC {

// The new dataset is adopted first thing in the body.
EKMemoryLayer::EKMemoryLayer() : EKFeatureLayer(new EKMemoryDataset(), EKString())
{
    AdoptDataset(std::unique_ptr<EKDataset>(GetFeatureDataset()));
    SetCaption("Memory");
}

EKMemoryLayer::~EKMemoryLayer() = default;

bool EKMemoryLayer::RemoveFeatureByID(int64_t id)
{
    EKFeatureList* features = GetFeatureDataset()->GetAllFeature();
    EKFeature* feature = features ? features->GetFeatureByID(id) : nullptr;
    return feature && RemoveFeature(feature);
}

} // namespace EKC
