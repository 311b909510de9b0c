/*
 * Owns the root nodes of a paged model and computes its placement on the sphere, while a mutex
 * guards the box that other threads may widen.
 */
#include "ekfeaturepagelod.h"

#include <atomic>

#include "ekfeaturepagelodnode.h"
#include "ekmath.h"
#include "ekpagelodfeaturelayer.h"

namespace EKC {

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

// Counting starts at 1, and the atomic step gives models built on different threads different
// keys.
std::atomic<uint64_t> g_nNextKey{1};

} // namespace

EKFeaturePageLOD::EKFeaturePageLOD() : m_nKey(g_nNextKey.fetch_add(1))
{
}

EKFeaturePageLOD::~EKFeaturePageLOD() = default;

void EKFeaturePageLOD::UpdateBBox(const EKVec3d& minimum, const EKVec3d& maximum)
{
    std::lock_guard<std::mutex> lock(m_BoxMutex);
    m_BBox.Merge(minimum, maximum);
}

EKBBox EKFeaturePageLOD::GetBBox() const
{
    std::lock_guard<std::mutex> lock(m_BoxMutex);
    return m_BBox;
}

void EKFeaturePageLOD::AddNode(EKFeaturePageLODNode* root)
{
    if (!root)
        return;
    // A null root makes GetRoot return the node itself.
    root->SetParent(nullptr);
    root->SetRoot(nullptr);
    root->SetFeaturePageLOD(this);
    root->SetLayer(EKRenderer::GetLayer());
    m_Nodes.emplace_back(root);
}

EKMatrix4d EKFeaturePageLOD::GetViewTransform() const
{
    // Longitude turns about y and negated latitude about x: position (10, 20) gives
    // RotationXYZ(-20°, 10°, 0).
    return EKMatrix4d::scale(m_vScale.x, m_vScale.y, m_vScale.z) *
           EKMatrix4d::RotationXYZ(m_vRotation.x * kDeg, m_vRotation.y * kDeg, m_vRotation.z * kDeg) *
           EKMatrix4d::RotationXYZ(-m_Position.y * kDeg, m_Position.x * kDeg, 0.0);
}

EKVec3d EKFeaturePageLOD::GetWorldOrigin() const
{
    return EKMath::SphericalToCartesianD(m_Position.x, m_Position.y, kEarthRadius + m_Position.z);
}

EKPageLODFeatureLayer* EKFeaturePageLOD::GetLayer() const
{
    return dynamic_cast<EKPageLODFeatureLayer*>(EKRenderer::GetLayer());
}

} // namespace EKC
