// EKFeatureCacheDatasets: the vector datasets a feature tile cache is built from.
#pragma once

#include <functional>

#include "ekarray.h"
#include "ekstring.h"

namespace EKC {

class EKFeature;
class EKFeatureList;

// A list of dataset paths, each read whole through the vector accessor plug-in of its
// extension, and the walk over a feature list that both cache builders share.
class EKFeatureCacheDatasets
{
public:
    void Add(const EKString& path) { m_paths.Add(path); }
    // Nothing for an index outside 0 … count − 1.
    void Remove(int index);
    void RemoveAll() { m_paths.RemoveAll(); }
    int GetCount() const { return m_paths.GetSize(); }

    // Reads every dataset in list order and hands its features to add; a missing file, one
    // without a vector plug-in or one that reads as nothing is skipped.
    void ReadEach(const std::function<void(EKFeatureList&)>& add) const;

    // Every feature of the list in order, folders entered depth first, null entries skipped.
    static void Walk(EKFeatureList* list, const std::function<void(EKFeature*)>& add);

private:
    // False when the dataset gave no features.
    static bool Read(const EKString& path, const std::function<void(EKFeatureList&)>& add);

    EKArray<EKString> m_paths;
};

} // namespace EKC
