// EKFeatureFolder: a feature that holds other features and folders.
#pragma once

#include "ekfeature.h"
#include "ekfeaturelist.h"

namespace EKC {

class EKFeatureArray;

// A folder (feature type 1) whose list holds its children in document order.
class EKFeatureFolder : public EKFeature
{
public:
    EKFeatureFolder();
    // A deep copy of the folder and every child, in order.
    EKFeatureFolder(const EKFeatureFolder& other);
    EKFeatureFolder& operator=(const EKFeatureFolder& other);
    ~EKFeatureFolder() override;

    int GetType() const override { return TYPE_FOLDER; }
    EKFeature* Clone() const override;

    // The folder first, then each descendant in document order.
    void GenID(int64_t& counter) override;
    // Sets the folder's own flag and every descendant's.
    void SetVisible(bool visible) override;

    // The children, owned by the folder.
    EKFeatureList* GetFeatureList() { return &m_list; }
    const EKFeatureList* GetFeatureList() const { return &m_list; }
    // Appends the direct children to out.
    void GetFeatureArray(EKFeatureArray& out) const;

protected:
    void AssignChildren(const EKFeature& other) override;

private:
    EKFeatureList m_list;
};

} // namespace EKC
