#include "ekfeaturearray.h"

#include "ekfeature.h"

namespace EKC {

void CopyFeaturesDeep(const EKFeatureArray& from, EKFeatureArray& to)
{
    for (EKint i = 0; i < from.GetSize(); ++i)
    {
        EKFeature* copy = from[i] ? from[i]->Clone() : nullptr;
        if (copy)
            copy->Sink();
        to.Add(copy);
    }
}

void ReleaseFeatures(EKFeatureArray& features)
{
    // Emptied first, so the array never points at freed features.
    EKFeatureArray held;
    held.Inner().swap(features.Inner());
    features.RemoveAll();
    for (EKint i = 0; i < held.GetSize(); ++i)
        if (held[i])
            held[i]->DecRef();
}

} // namespace EKC
