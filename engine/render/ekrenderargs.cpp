/*
 * Holds the state that drawing and interaction share, passes events to registered callbacks and
 * finds the ground under a ray. Each Fire method calls its callback with the stored context first
 * and does nothing when none is set, except that the before-hooks then answer 1. Picking asks the
 * globe tiles first and falls back to the sphere. SetMousePoint builds on it and stores the result
 * as longitude, latitude and height, undoing the terrain exaggeration.
 */
#include "ekrenderargs.h"

#include <algorithm>
#include <cmath>

#include "ekdefaultstyles.h"
#include "ekedithistory.h"
#include "ekggrid.h"
#include "ekglobetiles.h"
#include "ekmath.h"
#include "ekpolygonstyle3d.h"
#include "ekrenderselection.h"
#include "ekspherecamera.h"
#include "ekviewport.h"

namespace EKC {

// The default polygon style is a copy of the built-in one, so changing it here leaves the built-in
// object alone.
EKRenderArgs::EKRenderArgs()
    : m_pSelection(new EKRenderSelection)
    , m_pEditHistory(new EKEditHistory)
    , m_pDefaultPolygonStyle(new EKSimplePolygonStyle3D(*EKDefaultStyles::Builtin().GetPolygonStyle()))
    , m_pOwnedGGrid(new EKGGrid)
{
    // A plain pointer to the grid that m_pOwnedGGrid deletes; it must not be deleted through this
    // one.
    m_pGGrid = m_pOwnedGGrid.get();
}

// Defined here because the header only forward-declares the owned types, and unique_ptr needs them
// complete to delete them.
EKRenderArgs::~EKRenderArgs() = default;

void EKRenderArgs::FireAfterNetLayerAdd(EKLayer* layer) const
{
    if (m_NetLayerAdd.func)
        m_NetLayerAdd.func(m_NetLayerAdd.context, layer);
}

void EKRenderArgs::FireAfterNetTerrainAdd(EKTerrain* terrain) const
{
    if (m_NetTerrainAdd.func)
        m_NetTerrainAdd.func(m_NetTerrainAdd.context, terrain);
}

void EKRenderArgs::FireHudControlMouseInto(EKHudControl* control) const
{
    if (m_HudInto.func)
        m_HudInto.func(m_HudInto.context, control);
}

void EKRenderArgs::FireHudControlMouseOut(EKHudControl* control) const
{
    if (m_HudOut.func)
        m_HudOut.func(m_HudOut.context, control);
}

void EKRenderArgs::FireHudControlMouseDown(EKHudControl* control) const
{
    if (m_HudDown.func)
        m_HudDown.func(m_HudDown.context, control);
}

void EKRenderArgs::FireTrackPolygonEnd(EKGeoPolygon3D* polygon) const
{
    if (m_TrackPolygon.func)
        m_TrackPolygon.func(m_TrackPolygon.context, polygon);
}

void EKRenderArgs::FireTrackPolylineEnd(EKGeoPolyline3D* polyline) const
{
    if (m_TrackPolyline.func)
        m_TrackPolyline.func(m_TrackPolyline.context, polyline);
}

void EKRenderArgs::FireTrackRectEnd(EKGeoPolygon3D* polygon, const EKRect2d& rect, const EKPoint3d& first,
                                    const EKPoint3d& second) const
{
    if (m_TrackRect.func)
        m_TrackRect.func(m_TrackRect.context, polygon, rect, first, second);
}

void EKRenderArgs::FireObjectEdit(EKGeometry* geometry, int node, EKEAction action) const
{
    if (m_ObjectEdit.func)
        m_ObjectEdit.func(m_ObjectEdit.context, geometry, node, action);
}

// The features go by reference, so the hook can change the array the caller holds.
unsigned char EKRenderArgs::FireBeforeUndoRedoAddFeature(EKLayer* layer, EKFeatureArray& features) const
{
    return m_BeforeAdd.func ? m_BeforeAdd.func(m_BeforeAdd.context, layer, features) : 1;
}

unsigned char EKRenderArgs::FireBeforeUndoRedoDelFeature(EKLayer* layer, EKFeatureArray& features) const
{
    return m_BeforeDel.func ? m_BeforeDel.func(m_BeforeDel.context, layer, features) : 1;
}

void EKRenderArgs::FireAfterUndoRedoAddFeature(EKLayer* layer, EKFeatureArray& features) const
{
    if (m_AfterAdd.func)
        m_AfterAdd.func(m_AfterAdd.context, layer, features);
}

void EKRenderArgs::FireAfterUndoRedoDelFeature(EKLayer* layer, EKFeatureArray& features) const
{
    if (m_AfterDel.func)
        m_AfterDel.func(m_AfterDel.context, layer, features);
}

void EKRenderArgs::SetTerrainExaggerate(double exaggerate)
{
    // The lower bound also keeps the division in SetMousePoint away from zero.
    m_dTerrainExaggerate = std::clamp(exaggerate, 0.1, 10.0);
}

bool EKRenderArgs::IntersectRayWithTerrain(const EKPoint2i& point, EKVec3d& hit, bool)
{
    if (!m_pCamera)
        return false;
    // The viewport is needed to turn the widget pixel into the GL coordinate the ray is made from;
    // without it only the sphere is tried.
    if (m_pGlobeTiles && m_pCamera->GetViewport()) {
        EKVec3d nearPoint, farPoint;
        m_pCamera->GetRay(m_pCamera->GetViewport()->WindowToGLCoord(point), nearPoint, farPoint);
        if (m_pGlobeTiles->IntersectRay(nearPoint, farPoint - nearPoint, hit))
            return true;
    }
    return m_pCamera->IntersectSphere(point, hit);
}

bool EKRenderArgs::IntersectRayWithTerrain(const EKVec3d& origin, const EKVec3d& direction, EKVec3d& hit) const
{
    if (m_pGlobeTiles && m_pGlobeTiles->IntersectRay(origin, direction, hit))
        return true;
    // The bare sphere.
    const EKVec3d u = direction.NormalisedCopy();
    const double r = EKSphereCamera::EARTH_RADIUS;
    const double b = origin.DotProduct(u);
    const double disc = b * b - (origin.SquaredLength() - r * r);
    if (disc < 0.0)
        return false;
    // The nearer crossing. From 3r out, aimed at the centre, b = -3r and disc = r * r, so s = 2r.
    double s = -b - std::sqrt(disc);
    // A negative s lies behind the origin; from inside the sphere the farther crossing is the one
    // ahead. If that is behind too, the ray misses.
    if (s < 0.0)
        s = -b + std::sqrt(disc);
    if (s < 0.0)
        return false;
    hit = origin + u * s;
    return true;
}

void EKRenderArgs::SetMousePoint(const EKPoint2i& point)
{
    EKVec3d hit;
    if (!IntersectRayWithTerrain(point, hit, false)) {
        m_GeoMousePoint = EKPoint3d();
        return;
    }
    // geo.z is the distance from the globe's centre. A hit 1000 above the sphere at exaggeration 2
    // is stored as height 500.
    const EKVec3d geo = EKMath::CartesianToSphericalD(hit);
    // The real height, as the status bar reports it: the drawn ground is exaggerated.
    m_GeoMousePoint = EKPoint3d(geo.x, geo.y, (geo.z - EKSphereCamera::EARTH_RADIUS) / m_dTerrainExaggerate);
}

} // namespace EKC
