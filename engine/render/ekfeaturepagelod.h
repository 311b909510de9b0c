// EKFeaturePageLOD: a paged model placed on the globe, the renderer of a page-LOD layer.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "ekbbox.h"
#include "ekgeobbox.h"
#include "ekmatrix4d.h"
#include "ekpoint.h"
#include "ekrenderer.h"
#include "ekstring.h"
#include "ekvec.h"

namespace EKC {

class EKFeaturePageLODNode;
class EKPageLODFeatureLayer;

// Holds the root nodes (one per description "Node") and the placement that maps node
// coordinates (metres east, north, up of the position) to the world: GetViewTransform() ×
// translation to the position on the sphere. Moving the position moves the whole model.
// Used on the GUI thread.
class EKFeaturePageLOD : public EKRenderer
{
public:
    static constexpr double kEarthRadius = 6378137.0;

    EKFeaturePageLOD();
    ~EKFeaturePageLOD() override;

    // Longitude, latitude (degrees) and height.
    const EKPoint3d& GetPosition() const { return m_Position; }
    void SetPosition(const EKPoint3d& position) { m_Position = position; }
    int GetAltitudeMode() const { return m_nAltitudeMode; }
    void SetAltitudeMode(int mode) { m_nAltitudeMode = mode; }
    // Degrees about x, y, z, and the scale per axis.
    void SetRotation(const EKVec3d& degrees) { m_vRotation = degrees; }
    const EKVec3d& GetRotation() const { return m_vRotation; }
    void SetScale(const EKVec3d& scale) { m_vScale = scale; }
    const EKVec3d& GetScale() const { return m_vScale; }

    // Projection of the nodes read through the model plug-in (> 0 projected, 0 local metres).
    int GetProjectID() const { return m_nProjectID; }
    void SetProjectID(int id) { m_nProjectID = id; }
    const EKVec3d& GetMetaOrg() const { return m_vMetaOrg; }
    void SetMetaOrg(const EKVec3d& org) { m_vMetaOrg = org; }
    // The compact file searched for node files missing on disk.
    const EKString& GetCompactPath() const { return m_strCompactPath; }
    void SetCompactPath(const EKString& path) { m_strCompactPath = path; }

    // The model's box in node coordinates (local metres), grown by each call. Loader workers
    // widen it and count nodes while the GUI thread reads them.
    void UpdateBBox(const EKVec3d& minimum, const EKVec3d& maximum);
    EKBBox GetBBox() const;
    void AddNodeCount(int count) { m_nNodeCount.fetch_add(count); }
    int GetNodeCount() const { return m_nNodeCount.load(); }
    // The description's longitude/latitude range (degrees, heights in metres).
    const EKGeoBBox& GetLonLatBox() const { return m_LonLatBox; }
    void SetLonLatBox(const EKGeoBBox& box) { m_LonLatBox = box; }

    // Adopts root (null ignored): it becomes its own tree's root, owned here.
    void AddNode(EKFeaturePageLODNode* root);
    const std::vector<std::unique_ptr<EKFeaturePageLODNode>>& GetNodes() const { return m_Nodes; }

    // Scale × rotations (x, y, z in degrees) × RotationXYZ(−lat, lon, 0): placement without
    // the translation to the position.
    EKMatrix4d GetViewTransform() const;
    // The world point of the position: SphericalToCartesianD(lon, lat, radius + height).
    EKVec3d GetWorldOrigin() const;

    // The page-LOD layer showing the model (null while none does).
    EKPageLODFeatureLayer* GetLayer() const;

    // A key unique to this object for the process's life: the loader's jobs name the model by it.
    uint64_t GetKey() const { return m_nKey; }

private:
    EKPoint3d m_Position;
    int m_nAltitudeMode = 0;
    EKVec3d m_vRotation;
    EKVec3d m_vScale{1.0, 1.0, 1.0};
    int m_nProjectID = 0;
    EKVec3d m_vMetaOrg;
    EKString m_strCompactPath;
    mutable std::mutex m_BoxMutex;
    EKBBox m_BBox;
    std::atomic<int> m_nNodeCount{0};
    EKGeoBBox m_LonLatBox;
    std::vector<std::unique_ptr<EKFeaturePageLODNode>> m_Nodes;
    uint64_t m_nKey;
};

} // namespace EKC
