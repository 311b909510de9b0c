/*
 * Turns map-projected tile coordinates into positions in a local frame on a sphere. The
 * constructor does the work needed once per node, finding the origin's longitude and latitude, its
 * point on the sphere and the inverse rotation, and ToLocal reuses these for its points. An
 * inactive object holds no usable origin, so IsActive has to be asked before ToLocal.
 */
#include "ekpagelodgeoreference.h"

#include "ekfeaturepagelod.h"
#include "ekfeaturepagelodnode.h"
#include "ekmath.h"
#include "ekprojmanager.h"

namespace EKC {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

} // namespace

EKPageLODGeoReference::EKPageLODGeoReference(const EKFeaturePageLODNode* node, unsigned char flag)
{
    const EKFeaturePageLOD* model = node != nullptr ? node->GetFeaturePageLOD() : nullptr;
    if (flag != 0 || model == nullptr || model->GetProjectID() <= 0)
        return;
    m_bActive = true;
    m_nProjectID = model->GetProjectID();
    m_vMetaOrg = model->GetMetaOrg();
    EKProjManager::Instance()->SetProject(m_nProjectID);
    // Inverse gives radians: the rotation takes them as they are, while SphericalToCartesianD
    // wants degrees.
    const EKPoint2d origin = EKProjManager::Instance()->Inverse(m_nProjectID, EKPoint2d(m_vMetaOrg.x, m_vMetaOrg.y));
    m_InverseRotation = EKMatrix4d::RotationXYZ(-origin.y, origin.x, 0.0).Invert();
    m_vSphereOrigin =
        EKMath::SphericalToCartesianD(origin.x * kDegreesPerRadian, origin.y * kDegreesPerRadian, kSphereRadius);
}

EKVec3d EKPageLODGeoReference::ToLocal(double x, double y, double z) const
{
    const EKPoint2d lonLat = EKProjManager::Instance()->Inverse(m_nProjectID, EKPoint2d(m_vMetaOrg.x + x, m_vMetaOrg.y + y));
    const EKVec3d p =
        EKMath::SphericalToCartesianD(lonLat.x * kDegreesPerRadian, lonLat.y * kDegreesPerRadian, z + kSphereRadius);
    return (p - m_vSphereOrigin).MultiplyMatrix(m_InverseRotation);
}

} // namespace EKC
