// EKFeatureCacheBuilderBase: the datasets, description and levels the feature cache builders share.
#pragma once

#include "ekfeaturecachedatasets.h"
#include "ekfeaturecachedescription.h"

namespace EKC {

// The settings part of the model and marker cache builders: the dataset list, the description
// path and the first and last level written into "Range".
class EKFeatureCacheBuilderBase
{
public:
    void AddDataset(const EKString& path) { m_datasets.Add(path); }
    // Nothing for an index outside the list.
    void RemovelDataset(int index) { m_datasets.Remove(index); }
    void RemovelAllDataset() { m_datasets.RemoveAll(); }

    void SetDestCacheFilePath(const EKString& path) { m_description.SetPath(path); }
    EKString GetDestCacheFilePath() const { return m_description.GetPath(); }
    void SetBeginLevel(int level) { m_description.SetBeginLevel(level); }
    int GetBeginLevel() const { return m_description.GetBeginLevel(); }
    void SetEndLevel(int level) { m_description.SetEndLevel(level); }
    int GetEndLevel() const { return m_description.GetEndLevel(); }

    // Writes the highest ID, the range and the levels into the existing description.
    bool SaveCacheInfo() { return m_description.Save(); }

protected:
    EKFeatureCacheBuilderBase() = default;
    explicit EKFeatureCacheBuilderBase(const EKString& descriptionPath) { m_description.SetPath(descriptionPath); }
    ~EKFeatureCacheBuilderBase() = default;

    EKFeatureCacheDescription m_description;
    EKFeatureCacheDatasets m_datasets;
};

} // namespace EKC
