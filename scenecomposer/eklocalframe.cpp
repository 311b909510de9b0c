/*
 * Converts model vertices from projected map coordinates to a flat local plane on the globe. The
 * constructor fixes the frame once, as a rotation and an origin, and Place applies both to a
 * model's vertices in place while gathering their extents.
 */
#include "eklocalframe.h"

#include <algorithm>
#include <cfloat>

#include "ekgeomodel.h"
#include "ekmath.h"
#include "ekprojmanager.h"
#include "eksimplemesh.h"

namespace EKC {

namespace {
constexpr double kDegreesPerRadian = 57.29577951308232;
}

EKLocalFrame::EKLocalFrame(const EKPoint2d& projected, double originRadius)
{
    const EKPoint2d lonLat = EKProjManager::Instance()->Inverse(projected);
    m_rotation = EKMatrix4d::RotationXYZ(-lonLat.y, lonLat.x, 0.0).Invert();
    m_origin =
        EKMath::SphericalToCartesianD(lonLat.x * kDegreesPerRadian, lonLat.y * kDegreesPerRadian, originRadius);
}

bool EKLocalFrame::Place(EKGeoModel& model, const EKPoint2d& offset, double lift, EKVec3d& lo, EKVec3d& hi) const
{
    const EKProjManager* proj = EKProjManager::Instance();
    double minX = DBL_MAX, minY = DBL_MAX, maxX = -DBL_MAX, maxY = -DBL_MAX;
    for (EKint m = 0; m < model.GetMeshArray().GetSize(); ++m) {
        EKSimpleMesh* mesh = model.GetMesh(m);
        if (mesh == nullptr || mesh->GetVertices() == nullptr)
            continue;
        float* v = mesh->GetVertices();
        for (uint32_t i = 0; i < mesh->GetVerticesCount(); ++i, v += 3) {
            // The offset is added back in double, and only the difference from m_origin is
            // narrowed to float, so globe-sized coordinates never pass through a float.
            const EKPoint2d lonLat = proj->Inverse(EKPoint2d(v[0] + offset.x, v[1] + offset.y));
            const EKVec3d world =
                EKMath::SphericalToCartesianD(lonLat.x * kDegreesPerRadian, lonLat.y * kDegreesPerRadian, v[2] + lift);
            const EKVec3d local = (world - m_origin).MultiplyMatrix(m_rotation);
            // v[2] keeps its height above lift. A second Place on the same model would take these
            // local values for projected ones.
            v[0] = float(local.x);
            v[1] = float(local.y);
            minX = std::min(minX, local.x);
            minY = std::min(minY, local.y);
            maxX = std::max(maxX, local.x);
            maxY = std::max(maxY, local.y);
        }
    }
    if (minX > maxX)
        return false;
    lo.x = minX;
    lo.y = minY;
    hi.x = maxX;
    hi.y = maxY;
    return true;
}

} // namespace EKC
