/*
 * Turns a widget pixel into longitude, latitude and height by hit testing the scene, with the
 * terrain ray as the fallback. GetGeoPositionAtScreenPoint decides which source counts;
 * GetTerrainPositionAtScreenPoint casts the ray, and TerrainPositionFromSpherical converts its
 * hit. The scene test goes through the engine's scene and the ray through its window, so without a
 * window the terrain fallback leaves the position unchanged.
 */
#include "tool/kvrscreenpositiontool.h"

#include "engine/kvrengine.h"

#include "ekfeature.h"
#include "ekfeaturerenderer.h"
#include "ekgeometry.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "ekhittestitem.h"
#include "ekmath.h"
#include "ekrenderargs.h"

using namespace EKC;

namespace KVR {

namespace {

const double kEarthRadius = 6378137.0;

} // namespace

bool TerrainPositionFromSpherical(const EKVec3d& spherical, const EKPoint3d& mousePoint, EKPoint3d& position)
{
    if (EKMath::IsRealNaN(spherical.x) || EKMath::IsRealNaN(spherical.y))
        return false;
    // Height is the radius less the sphere's: a radius of 6378237 gives 100 m.
    const EKPoint3d result(spherical.x, spherical.y, spherical.z - kEarthRadius);
    position = result.x == 0.0 && result.y == 0.0 && result.z == 0.0 ? mousePoint : result;
    return true;
}

bool GetTerrainPositionAtScreenPoint(int x, int y, EKPoint3d& position, KVREngine* engine)
{
    if (!engine || !engine->window)
        return false;
    EKGlobe3DScene* scene = engine->window->GetGlobe3DScene();
    if (!scene || !scene->GetSphereCamera())
        return false;
    EKRenderArgs* args = scene->GetRenderArgs();
    EKVec3d hit;
    if (!args->IntersectRayWithTerrain(EKPoint2i(x, y), hit, false))
        return false;
    return TerrainPositionFromSpherical(EKMath::CartesianToSphericalD(hit), args->GetGeoMousePointOnTerrain(),
                                        position);
}

// Returns nothing, so a caller that must detect a miss has to preset the position and compare it
// afterwards.
void GetGeoPositionAtScreenPoint(EKPoint3d& position, const EKPoint2i& screenPoint, KVREngine* engine)
{
    if (!engine || !engine->scene)
        return;
    EKGlobe3DScene* scene = engine->scene;
    EKHitTestItem first;
    if (!scene->HitTest(screenPoint, first, true, true, true, true, 0)) {
        GetTerrainPositionAtScreenPoint(screenPoint.x, screenPoint.y, position, engine);
        return;
    }
    // The two hits serve different ends: the second one's renderer tells which feature was struck,
    // while the first one's world point is used when no feature geometry settles the position.
    EKHitTestItem second;
    scene->HitTest(screenPoint, second, false, true, true, true, -1);
    EKRenderer* renderer = second.GetRenderer();
    if (renderer && renderer->IsFeatureRenderer()) {
        // The cast relies on the IsFeatureRenderer check above.
        EKFeature* feature = static_cast<EKFeatureRenderer*>(renderer)->GetFeature();
        const EKGeometry* geometry = feature ? feature->GetGeometry() : nullptr;
        const int type = geometry ? geometry->GetType() : 0;
        // These have one position of their own, which is returned instead of the point struck on
        // the icon or model.
        if (type == EKGeometry::GEO_MARKER || type == EKGeometry::GEO_MODEL) {
            position = geometry->GetPosition();
            return;
        }
        // A line or area has no single position that stands for the pixel, so the ground under it
        // is taken.
        if (type == EKGeometry::GEO_POLYLINE || type == EKGeometry::GEO_POLYGON) {
            GetTerrainPositionAtScreenPoint(screenPoint.x, screenPoint.y, position, engine);
            return;
        }
    }
    const EKVec3d spherical = EKMath::CartesianToSphericalD(first.GetWorldPos());
    // At radius 0 this height would be -6378137 m, which is why the radius itself is tested below.
    const EKPoint3d result(spherical.x, spherical.y, spherical.z - kEarthRadius);
    // A HUD control is hit at no world point (the globe's centre): the ground below it counts.
    if (spherical.z == 0.0 || (result.x == 0.0 && result.y == 0.0 && result.z == 0.0)) {
        GetTerrainPositionAtScreenPoint(screenPoint.x, screenPoint.y, position, engine);
        return;
    }
    position = result;
}

} // namespace KVR
