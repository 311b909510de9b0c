// The names of features in order, comma-separated, for comparing lists and arrays in tests.
#pragma once

#include <string>

#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekfeaturelist.h"

namespace FeatureTesting {

inline std::string Names(const EKC::EKFeatureArray& array)
{
    std::string out;
    for (EKC::EKint i = 0; i < array.GetSize(); ++i)
        out += (out.empty() ? "" : ",") + array[i]->GetName().Str();
    return out;
}

inline std::string Names(const EKC::EKFeatureList& list)
{
    std::string out;
    for (EKC::EKFeatureList::POSITION pos = list.GetHeadPosition(); !list.IsEOF(pos);)
        out += (out.empty() ? "" : ",") + list.GetNext(pos)->GetName().Str();
    return out;
}

} // namespace FeatureTesting
