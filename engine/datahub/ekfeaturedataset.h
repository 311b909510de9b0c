// EKFeatureDataset: a vector file's features, held by the accessor plug-in that read them.
#pragma once

#include <cstdint>
#include <memory>

#include "ekdataset.h"
#include "ekvectorsource.h"

namespace EKC {

class EKFeature;
class EKFeatureList;

// A dataset over an opened EKVectorSource, which it owns: the source's held list is the data,
// so every change here is what Save writes back.
class EKFeatureDataset : public EKDataset
{
public:
    // Adopts source (opened on dataPath, or empty for a file still to be written).
    EKFeatureDataset(const EKString& dataPath, std::unique_ptr<EKVectorSource> source);
    ~EKFeatureDataset() override;

    DatasetType GetDatasetType() const override { return EKDT_FEATURE; }
    EKFieldAttrs* GetFields() override;

    EKVectorSource* GetVectorSource() const { return m_pSource.get(); }
    // The held list, still the source's; null while nothing was read or added.
    EKFeatureList* GetAllFeature();
    // The highest feature ID the source gave out.
    int64_t GetMaxFeatureID() const;

    virtual bool AddField(const EKFieldAttr& attr);
    virtual bool DeleteField(const EKString& name);

    // A floating feature is numbered by the source and stored (into the trailing top-level
    // folder when the list ends with one); a feature stored elsewhere keeps its IDs and is
    // shared. Marks the source modified. False for null.
    bool AddFeature(EKFeature* feature);

    // Writes the features to the data path through the writer of its extension.
    bool Save();
    // Writes them to path (the writer of path's extension); the data path stays.
    bool SaveAs(const EKString& path);
    // Writes the data to dataPath, then the projection text to prjPath (ESRI form) when the
    // source has one (else a log line).
    bool SaveAs(const EKString& dataPath, const EKString& prjPath, int nFlag);

    bool IsModified() const { return m_pSource->IsModified(); }
    void SetModified(bool modified) { m_pSource->SetModified(modified); }

private:
    std::unique_ptr<EKVectorSource> m_pSource;
};

} // namespace EKC
