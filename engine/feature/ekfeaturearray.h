// EKFeatureArray: a non-owning array of features, and its explicit deep copy and release.
#pragma once

#include "ekarray.h"

namespace EKC {

class EKFeature;

// Feature pointers that take no reference: adding, copying and assigning copy pointers, so
// arrays passed by value keep the features' identity.
class EKFeatureArray : public EKArray<EKFeature*>
{
};

// Appends a deep copy of each element of from to to (null stays null, folders keep their
// children); each copy is sunk, so the caller holds its one reference.
void CopyFeaturesDeep(const EKFeatureArray& from, EKFeatureArray& to);
// Drops one reference of each non-null element and empties the array; a copy stored in a list
// or layer meanwhile stays alive there.
void ReleaseFeatures(EKFeatureArray& features);

} // namespace EKC
