// EKPageLODDraw: the globe frame's step that walks, loads, draws and picks page-LOD layers.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ekmatrix4d.h"
#include "ekvec.h"

namespace EKC {

class EKFeaturePageLOD;
class EKFeaturePageLODNode;
class EKLayer;
class EKLayers;
class EKPageLODLoader;
class EKRenderer;
struct EKFrameContext;

// Each frame the layers' trees are walked from their roots: nodes outside the view or behind
// the globe are skipped, a paged node shows the children whose range holds its eye distance
// (range mode 0) or its sphere's diameter in pixels (mode 1); a child not read yet is queued on
// the loader and the parent's coarser children stand in meanwhile. Nodes read from files and
// not drawn for kUnloadAfterMs of EKDeviceClock are emptied. GUI thread, except HasResults.
class EKPageLODDraw
{
public:
    static constexpr int64_t kUnloadAfterMs = 30000;

    explicit EKPageLODDraw(EKLayers* layers);
    ~EKPageLODDraw();
    EKPageLODDraw(const EKPageLODDraw&) = delete;
    EKPageLODDraw& operator=(const EKPageLODDraw&) = delete;

    // Moves read nodes into their trees; true when any arrived.
    bool DrainResults();
    // Page-LOD layers from the list's tail to its head.
    void Draw(EKFrameContext& frame);

    // The nearest triangle of the nodes drawn last frame that the ray (world) meets: the
    // model (the layer's renderer), the world point and the distance along the ray.
    bool HitTest(const EKVec3d& origin, const EKVec3d& direction, EKRenderer*& renderer, EKVec3d& world,
                 double& distance) const;

    // The layer leaves: its queued reads go, late ones are dropped.
    void Forget(EKLayer* layer);
    bool HasResults() const;
    bool IsLoaderIdle() const;

private:
    struct Walk;
    struct Drawn
    {
        EKFeaturePageLOD* model;
        EKFeaturePageLODNode* node;
        // Node coordinates to world coordinates relative to the model's origin.
        EKMatrix4d placement;
        EKVec3d origin;
    };

    void DrawModel(EKFrameContext& frame, EKFeaturePageLOD& model, float opacity);
    bool Visit(Walk& walk, EKFeaturePageLODNode& node, bool request);
    void DrawNode(Walk& walk, EKFeaturePageLODNode& node);
    void Unload(EKFeaturePageLODNode& node, int64_t now);

    EKLayers* m_pLayers;
    std::unique_ptr<EKPageLODLoader> m_pLoader;
    std::vector<Drawn> m_Drawn;
};

} // namespace EKC
