// EKRenderSelection: the features currently selected in the scene.
#pragma once

#include <vector>

namespace EKC {

class EKFeature;
class EKLayer;

// Selected features with their flags. Entries hold a reference on their feature.
class EKRenderSelection
{
public:
    EKRenderSelection() = default;
    ~EKRenderSelection();
    EKRenderSelection(const EKRenderSelection&) = delete;
    EKRenderSelection& operator=(const EKRenderSelection&) = delete;

    void Clear();
    // A feature already selected only takes the new flag; null is ignored.
    void AddFeature(EKFeature* feature, int flag);
    // Drops the entry of a feature; false when it was not selected.
    bool RemoveFeature(EKFeature* feature);
    // Drops the entries of the layer's features.
    void RemoveLayer(const EKLayer* layer);
    int GetCount() const { return (int)m_aEntries.size(); }
    EKFeature* GetFeature(int index) const;
    int GetFlag(int index) const;
    bool Contains(const EKFeature* feature) const;

private:
    struct Entry
    {
        EKFeature* feature;
        int flag;
    };
    std::vector<Entry> m_aEntries;
};

} // namespace EKC
