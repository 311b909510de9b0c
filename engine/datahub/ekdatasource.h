// EKDataSource: owner of the datasets opened from one place.
#pragma once

#include <memory>
#include <vector>

namespace EKC {

class EKDataset;

// Holds datasets and deletes them when asked, but never one that a layer or terrain still
// shows. Used on the GUI thread.
class EKDataSource
{
public:
    EKDataSource();
    EKDataSource(const EKDataSource&) = delete;
    EKDataSource& operator=(const EKDataSource&) = delete;
    // Deletes every dataset; the layers and terrains over them must be gone first.
    virtual ~EKDataSource();

    // Adopts the dataset and becomes its data source; null is ignored.
    void AddDataset(EKDataset* dataset);
    // Deletes the dataset when it is this source's and no layer or terrain uses it; otherwise
    // false and a log line.
    bool RemoveDataset(EKDataset* dataset);
    // Deletes every dataset no layer or terrain uses.
    void RemoveAllDataset();

    int GetDatasetCount() const { return (int)m_datasets.size(); }
    // Null outside 0..count-1.
    EKDataset* GetDataset(int index) const;

private:
    std::vector<std::unique_ptr<EKDataset>> m_datasets;
};

} // namespace EKC
