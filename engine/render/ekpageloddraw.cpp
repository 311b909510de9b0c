/*
 * Walks the trees of the page-LOD layers in each frame, draws the nodes that suit the view and
 * empties those long unused. Visit queues unread nodes on the loader, and DrainResults later moves
 * their content into the tree. Draw rebuilds m_Drawn, which HitTest searches, so picking answers
 * for the last frame drawn. The entries are plain pointers into the models, so Forget must run
 * before a layer's model goes away.
 */
#include "ekpageloddraw.h"

#include <algorithm>
#include <cmath>

#include "ekbsphere.h"
#include "ekfeaturepagelod.h"
#include "ekfeaturepagelodnode.h"
#include "ekframecontext.h"
#include "ekgraphicsdevice.h"
#include "eklayers.h"
#include "ekpagelodfeaturelayer.h"
#include "ekpagelodloader.h"
#include "ekrenderelement.h"
#include "ekspherecamera.h"
#include "ekviewport.h"

namespace EKC {

namespace {

// The type code alone decides the static cast, so layers of both types must be of this class.
EKPageLODFeatureLayer* AsPageLOD(EKLayer* layer)
{
    const int type = layer ? layer->GetType() : 0;
    const bool pagelod = type == EKLayer::EKLT_PAGELOD || type == EKLayer::EKLT_POINTCLOUD;
    return pagelod ? static_cast<EKPageLODFeatureLayer*>(layer) : nullptr;
}

// A node read from a file that is not ready to be walked yet.
bool IsWaiting(const EKFeaturePageLODNode& node)
{
    return !node.GetDataPath().IsEmpty() && !node.IsLoaded();
}

// Searches the whole subtree, because emptying a node would also remove a descendant that a queued
// job still points to.
bool HasLoadingNode(const EKFeaturePageLODNode& node)
{
    if (node.GetLoadStatus() == EKFeaturePageLODNode::EKLS_LOADING)
        return true;
    for (const auto& child : node.GetChildList())
        if (HasLoadingNode(*child))
            return true;
    return false;
}

} // namespace

// What one model's walk works with.
struct EKPageLODDraw::Walk
{
    EKFrameContext* frame;
    EKFeaturePageLOD* model;
    EKMatrix4d placement;
    EKVec3d origin;
    double scale;
    // Focal length in pixels: half the viewport height times the projection's y scale.
    double focal;
    float opacity;
    int64_t now;
};

EKPageLODDraw::EKPageLODDraw(EKLayers* layers) : m_pLayers(layers), m_pLoader(std::make_unique<EKPageLODLoader>())
{
}

EKPageLODDraw::~EKPageLODDraw() = default;

bool EKPageLODDraw::HasResults() const
{
    return m_pLoader->HasResults();
}

bool EKPageLODDraw::IsLoaderIdle() const
{
    return m_pLoader->IsIdle();
}

void EKPageLODDraw::Forget(EKLayer* layer)
{
    EKPageLODFeatureLayer* pagelod = AsPageLOD(layer);
    if (!pagelod || !pagelod->GetFeaturePageLOD())
        return;
    m_pLoader->Forget(pagelod->GetFeaturePageLOD()->GetKey());
    // Without this HitTest would follow pointers into a model that has left.
    m_Drawn.erase(std::remove_if(m_Drawn.begin(), m_Drawn.end(),
                                 [&](const Drawn& d) { return d.model == pagelod->GetFeaturePageLOD(); }),
                  m_Drawn.end());
}

bool EKPageLODDraw::DrainResults()
{
    bool any = false;
    EKPageLODResult result;
    while (m_pLoader->TakeResult(result))
    {
        // The target lives while its model does: loading nodes are never emptied.
        EKPageLODFeatureLayer* owner = nullptr;
        // The owner is looked up by key before the target is touched. When no layer has that model
        // any more, the target pointer may be dead and the result is discarded.
        for (int i = 0; i < m_pLayers->GetLayerCount() && !owner; ++i)
        {
            EKPageLODFeatureLayer* layer = AsPageLOD(m_pLayers->GetLayer(i));
            if (layer && layer->GetFeaturePageLOD() && layer->GetFeaturePageLOD()->GetKey() == result.model)
                owner = layer;
        }
        if (owner)
        {
            auto* target = const_cast<EKFeaturePageLODNode*>(result.target);
            target->TakeContent(*result.node);
            target->ApplyTextures(owner->GetTextureManager());
            any = true;
        }
        result = EKPageLODResult();
    }
    return any;
}

void EKPageLODDraw::Draw(EKFrameContext& frame)
{
    // Cleared before the checks, so a frame without camera or viewport leaves nothing to pick.
    m_Drawn.clear();
    if (!frame.camera || !frame.viewport)
        return;
    const double altitude = frame.camera->GetAltitude();
    for (int i = m_pLayers->GetLayerCount() - 1; i >= 0; --i)
    {
        EKPageLODFeatureLayer* layer = AsPageLOD(m_pLayers->GetLayer(i));
        if (!layer || !layer->GetFeaturePageLOD())
            continue;
        EKFeaturePageLOD& model = *layer->GetFeaturePageLOD();
        const double low = layer->GetMinVisibleAltitude(), high = layer->GetMaxVisibleAltitude();
        // A limit of zero or less means no limit: with low 1000 and high 0 the layer shows at
        // altitude 5000 but not at 500.
        const bool shown = layer->IsVisible() && (low <= 0.0 || altitude >= low) && (high <= 0.0 || altitude <= high);
        if (shown)
        {
            if (!layer->GetTextureManager() && frame.device)
                layer->SetTextureManager(frame.device->CreateTextureManager());
            DrawModel(frame, model, layer->GetOpaque());
        }
        // Runs for hidden layers as well, so their nodes age and are emptied too.
        for (const auto& root : model.GetNodes())
            Unload(*root, (int64_t)frame.now);
    }
}

void EKPageLODDraw::DrawModel(EKFrameContext& frame, EKFeaturePageLOD& model, float opacity)
{
    Walk walk;
    walk.frame = &frame;
    walk.model = &model;
    walk.placement = model.GetViewTransform();
    walk.origin = model.GetWorldOrigin();
    const EKVec3d& scale = model.GetScale();
    // The largest axis scale keeps the sphere around the node under uneven scaling: (1, 3, 2)
    // gives 3.
    walk.scale = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    // A viewport 1000 pixels high with a y scale of 2 gives 0.5 × 1000 × 2 = 1000.
    walk.focal = 0.5 * frame.viewport->GetActualHeight() * std::fabs(frame.camera->GetProjectionMatrix()[1][1]);
    walk.opacity = opacity;
    walk.now = (int64_t)frame.now;
    for (const auto& root : model.GetNodes())
        Visit(walk, *root, true);
}

// Returns false both for a node out of view and for one not read yet; callers tell them apart with
// IsWaiting. With request false the walk draws what is there and queues nothing.
bool EKPageLODDraw::Visit(Walk& walk, EKFeaturePageLODNode& node, bool request)
{
    EKVec3d centre;
    double radius = 0.0;
    node.GetBoundingSphere(centre, radius);
    // Without a usable sphere, one is made from the box. If that is empty too, the radius stays
    // zero and the view tests below are skipped.
    if (radius <= 0.0 && !node.GetBBox().IsEmpty())
    {
        centre = node.GetBBox().GetCenter();
        radius = std::sqrt(node.GetBBox().RadiusSquare());
    }
    const EKVec3d world = walk.origin + (centre + node.GetOrg()).MultiplyMatrix(walk.placement);
    const double worldRadius = std::max(radius, 0.0) * walk.scale;
    const EKVec3d& eye = walk.frame->camera->GetPosition();
    const double distance = (world - eye).Length();
    if (radius > 0.0)
    {
        // Outside the view, or on the far side of the globe (facing away by more than its size).
        const EKVec3d up = world / world.Length();
        const EKVec3d toEye = eye - world;
        // The dot product is the eye's height above the plane that touches the globe's curve at
        // the node's centre. With a radius of 100, an eye 101 below that plane skips the node and
        // one 99 below does not.
        if (up.DotProduct(toEye) < -worldRadius ||
            !walk.frame->camera->Contains(EKBSphere(world, worldRadius)))
            return false;
    }
    if (IsWaiting(node))
    {
        if (request && node.GetLoadStatus() == EKFeaturePageLODNode::EKLS_NONE)
        {
            // Marked before the job is queued, so later frames do not ask for the same node again.
            node.SetLoadStatus(EKFeaturePageLODNode::EKLS_LOADING);
            EKPageLODJob job;
            job.model = walk.model->GetKey();
            job.pageLOD = walk.model;
            job.target = &node;
            job.path = node.GetDataPath();
            job.compactPath = walk.model->GetCompactPath();
            job.priority = distance;
            m_pLoader->Request(job);
        }
        return false;
    }
    // Stamped even when the node has no elements of its own, which keeps its subtree from being
    // emptied while it is in use.
    node.SetLastDrawn(walk.now);
    DrawNode(walk, node);
    const EKArray<EKPoint2d>& ranges = node.GetRangeList();
    if (ranges.GetSize() == 0)
    {
        for (const auto& child : node.GetChildList())
            Visit(walk, *child, request);
        return true;
    }
    // A radius of 50 at distance 200 with a focal length of 1000 gives 2 × 50 × 1000 / 200 = 500
    // pixels. The lower bound avoids a division by zero when the eye is at the centre.
    const double pixels = 2.0 * worldRadius * walk.focal / std::max(distance, 1e-6);
    const double value = node.GetRangeMode() == 1 ? pixels : distance;
    std::vector<bool> chosen(ranges.GetSize(), false);
    bool missing = false;
    for (int i = 0; i < ranges.GetSize(); ++i)
    {
        // The upper end is excluded, so for ranges 0 to 500 and 500 to 2000 the value 500 picks
        // only the second.
        if (value < ranges[i].x || value >= ranges[i].y)
            continue;
        chosen[i] = true;
        EKFeaturePageLODNode* child = node.GetSlotChild(i);
        if (child && !Visit(walk, *child, request) && IsWaiting(*child))
            missing = true;
    }
    // While a chosen child is read, the ones already there stand in for it.
    if (missing)
        for (int i = 0; i < ranges.GetSize(); ++i)
        {
            EKFeaturePageLODNode* child = chosen[i] ? nullptr : node.GetSlotChild(i);
            if (child && !IsWaiting(*child))
                Visit(walk, *child, false);
        }
    return true;
}

void EKPageLODDraw::DrawNode(Walk& walk, EKFeaturePageLODNode& node)
{
    const std::list<EKRenderElement*>& elements = node.GetRenderElementList().GetElements();
    if (elements.empty())
        return;
    // The node's offset applies first, then the model's transform, matching the centre computed in
    // Visit.
    const EKMatrix4d placement = EKMatrix4d::Translation(node.GetOrg()) * walk.placement;
    // Recorded before the device check, so picking also works without a device.
    m_Drawn.push_back(Drawn{walk.model, &node, placement, walk.origin});
    EKGraphicsDevice* device = walk.frame->device;
    if (!device)
        return;
    // The placement is relative to the model's origin, so the view must be taken for that same
    // origin.
    device->PushViewMatrix(placement * walk.frame->relative.ViewFor(walk.origin));
    for (EKRenderElement* element : elements)
    {
        if (!element)
            continue;
        element->m_fOpacity = walk.opacity;
        device->Render(*element);
    }
    device->PopViewMatrix();
}

void EKPageLODDraw::Unload(EKFeaturePageLODNode& node, int64_t now)
{
    if (IsWaiting(node))
        return;
    // A node last drawn exactly 30000 ms ago stays, one at 30001 goes. While something below is
    // loading the node is kept, but its children are still examined one by one.
    if (!node.GetDataPath().IsEmpty() && now - node.GetLastDrawn() > kUnloadAfterMs && !HasLoadingNode(node))
    {
        node.UnLoad();
        return;
    }
    for (const auto& child : node.GetChildList())
        Unload(*child, now);
}

bool EKPageLODDraw::HitTest(const EKVec3d& origin, const EKVec3d& direction, EKRenderer*& renderer, EKVec3d& world,
                            double& distance) const
{
    bool hit = false;
    for (const Drawn& d : m_Drawn)
    {
        if (!d.model->GetLayer() || !d.model->GetLayer()->IsSelectable())
            continue;
        const EKMatrix4d inverse = d.placement.Invert();
        const EKVec3d localOrigin = (origin - d.origin).MultiplyMatrix(inverse);
        // A second point on the ray is transformed as well, so the difference of the two gives the
        // direction in node coordinates, with the translation cancelled.
        const EKVec3d localAhead = (origin + direction - d.origin).MultiplyMatrix(inverse);
        EKVec3d localHit;
        // Stays negative when the ray meets no triangle of this node.
        double localDistance = -1.0;
        d.node->GetRenderElementList().IntersectNearest(localOrigin, localAhead - localOrigin, localHit, localDistance,
                                                       EKMatrix4d::IDENTITY, 0);
        if (localDistance < 0.0)
            continue;
        const EKVec3d point = d.origin + localHit.MultiplyMatrix(d.placement);
        // Measured again in world units, since distances in differently scaled nodes cannot be
        // compared.
        const double along = (point - origin).Length();
        if (!hit || along < distance)
        {
            hit = true;
            distance = along;
            world = point;
            renderer = d.model;
        }
    }
    return hit;
}

} // namespace EKC
