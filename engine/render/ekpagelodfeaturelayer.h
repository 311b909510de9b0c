// EKPageLODFeatureLayer: the layer of a paged model (".zfp", ".osgb") or point cloud (".zpc").
#pragma once

#include <memory>

#include "eklayer.h"

namespace EKC {

class EKFeaturePageLOD;
class EKFeaturePageLODDataset;
class EKTextureManager;

// Builds its EKFeaturePageLOD from the dataset: placement, projection and one empty root node
// per description node (the frame's walk loads them). Textures of its nodes live in a manager
// the device made for it; the layer empties it when it goes (the device keeps the manager).
class EKPageLODFeatureLayer : public EKLayer
{
public:
    EKPageLODFeatureLayer(EKFeaturePageLODDataset* dataset, const EKString& name);
    ~EKPageLODFeatureLayer() override;

    // 5 for models, 6 for point clouds.
    int GetType() const override;

    EKFeaturePageLOD* GetFeaturePageLOD() const { return m_pPageLOD.get(); }
    // Replaces the model by one built from dataset (null: an empty model).
    void SetDataset(EKFeaturePageLODDataset* dataset);

    // Null until the first frame draws the layer on a device that makes managers.
    EKTextureManager* GetTextureManager() const { return m_pTextureManager; }
    void SetTextureManager(EKTextureManager* manager) { m_pTextureManager = manager; }

private:
    std::unique_ptr<EKFeaturePageLOD> m_pPageLOD;
    bool m_bPointCloud = false;
    EKTextureManager* m_pTextureManager = nullptr;
};

} // namespace EKC
