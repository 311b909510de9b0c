/*
 * Keeps datasets in a vector of owning pointers and consults their use counts before deleting on
 * request. Adding a dataset also sets its link back to this source.
 */
#include "ekdatasource.h"

#include <algorithm>

#include "ekdataset.h"
#include "ekfile.h"

namespace EKC {

EKDataSource::EKDataSource() = default;

// Defined here because destroying the held pointers needs the complete EKDataset type, which the
// header only declares.
EKDataSource::~EKDataSource() = default;

void EKDataSource::AddDataset(EKDataset* dataset)
{
    if (!dataset)
        return;
    dataset->SetDataSource(this);
    m_datasets.emplace_back(dataset);
}

bool EKDataSource::RemoveDataset(EKDataset* dataset)
{
    // Compares addresses without touching the object, so an unknown pointer is not dereferenced.
    auto it = std::find_if(m_datasets.begin(), m_datasets.end(),
                           [dataset](const std::unique_ptr<EKDataset>& held) { return held.get() == dataset; });
    if (!dataset || it == m_datasets.end())
    {
        EKFile::WriteLogInfo("EKDataSource: the dataset to remove is not held here");
        return false;
    }
    if (dataset->IsInUse())
    {
        EKFile::WriteLogInfo("EKDataSource: %s is still used by %d layers and %d terrains; kept",
                             dataset->GetDataPath().Cstr(), dataset->GetLayerCount(), dataset->GetTerrainCount());
        return false;
    }
    // Erasing deletes the dataset, so the caller's pointer is dangling after a true result.
    m_datasets.erase(it);
    return true;
}

void EKDataSource::RemoveAllDataset()
{
    // Datasets in use keep their relative order but move down, so indexes held from before no
    // longer fit.
    m_datasets.erase(std::remove_if(m_datasets.begin(), m_datasets.end(),
                                    [](const std::unique_ptr<EKDataset>& held) { return !held->IsInUse(); }),
                     m_datasets.end());
}

EKDataset* EKDataSource::GetDataset(int index) const
{
    return index >= 0 && index < (int)m_datasets.size() ? m_datasets[index].get() : nullptr;
}

} // namespace EKC
