// EKFeatureLayer: a layer of features, each drawn by a renderer of its own.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "eklayer.h"

namespace EKC {

class EKFeatureDataset;

// Shows the features of an EKFeatureDataset: one EKFeatureRenderer per feature that is not a
// folder. Features are shared by reference count: the dataset's list holds one reference per
// stored feature, and a feature stored by a second layer keeps its IDs and its first layer.
// Every change marks the layer modified and tells the scene.
class EKFeatureLayer : public EKLayer
{
public:
    // Renderers for every feature the dataset holds already.
    EKFeatureLayer(EKFeatureDataset* dataset, const EKString& name);
    ~EKFeatureLayer() override;

    // 4 over a feature tile cache, else 3.
    int GetType() const override;
    EKFeatureDataset* GetFeatureDataset() const { return m_pFeatures; }

    bool Save() override;
    bool SaveAs(const EKString& path) override;
    bool SaveAs(const EKString& dataPath, const EKString& prjPath, int nFlag) override;

    // A floating feature is numbered by the dataset's source; one stored elsewhere keeps its
    // IDs. False for null or a feature this layer holds already.
    bool AddFeature(EKFeature* feature) override;
    // AddFeature for each element; true when every one was added.
    bool AddFeatures(const EKFeatureArray& features) override;
    // Adds feature into folder (a folder of this layer); its renderer, or null on failure and
    // for a folder.
    EKFeatureRenderer* AddFeature2Folder(EKFeatureFolder* folder, EKFeature* feature) override;
    // recursive false: the top level, folders included; true: every feature below, no folders.
    void GetAllFeature(EKFeatureArray& out, bool recursive) override;
    // Removes the feature (found in folders too) with its renderers; a feature nothing else
    // holds is deleted. False when the layer does not hold it.
    bool RemoveFeature(EKFeature* feature) override;
    void RemoveAllFeature() override;
    void GetFeatureByName(EKFeatureList& out, const EKString& name, bool recursive) override;
    void FindFeaturesInPolygon(EKFeatureList& out, EKGeoPolygon3D* polygon, bool recursive) override;

    // The renderers, one per feature; for drawing and picking.
    int GetRendererCount() const { return (int)m_renderers.size(); }
    EKFeatureRenderer* GetRendererAt(int index) const;
    // This layer's renderer of the feature, or null.
    EKFeatureRenderer* FindRenderer(const EKFeature* feature) const;

private:
    // Renderers (and the layer and dataset pointers) for item and every feature below it.
    void Adopt(EKFeature* item);
    // Drops the renderers of the items and forgets them as this layer's.
    void Release(const EKFeatureArray& items);
    // Whether item is held by this layer (at any depth).
    bool Holds(const EKFeature* item) const;
    void Changed();

    EKFeatureDataset* m_pFeatures;
    std::vector<std::unique_ptr<EKFeatureRenderer>> m_renderers;
    std::unordered_map<const EKFeature*, size_t> m_rendererIndex;
};

} // namespace EKC
