// EKRenderArgs: what the scene's drawing and interaction share: callbacks, switches, selection,
// edit history, the terrain grid and picking on the globe.
#pragma once

#include <cstdint>
#include <memory>

#include "ekeaction.h"
#include "ekpoint.h"
#include "ekrect.h"
#include "ekvec.h"

namespace EKC {

class EKEditHistory;
class EKFeatureArray;
class EKGeoPolygon3D;
class EKGeoPolyline3D;
class EKGeometry;
class EKGGrid;
class EKGlobeTiles;
class EKHudControl;
class EKLayer;
class EKPolygonStyle3D;
class EKRenderSelection;
class EKSphereCamera;
class EKTerrain;

// Callbacks take the context they were registered with first. Before-hooks answer 1 to let the
// engine go on; an unset before-hook counts as 1.
class EKRenderArgs
{
public:
    typedef void (*LayerFunc)(int64_t context, EKLayer* layer);
    typedef void (*TerrainFunc)(int64_t context, EKTerrain* terrain);
    typedef void (*HudControlFunc)(int64_t context, EKHudControl* control);
    typedef void (*TrackPolygonFunc)(int64_t context, EKGeoPolygon3D* polygon);
    typedef void (*TrackPolylineFunc)(int64_t context, EKGeoPolyline3D* polyline);
    typedef void (*TrackRectFunc)(int64_t context, EKGeoPolygon3D* polygon, EKRect2d rect, EKPoint3d first,
                                  EKPoint3d second);
    typedef void (*ObjectEditFunc)(int64_t context, EKGeometry* geometry, int node, EKEAction action);
    typedef unsigned char (*BeforeUndoRedoFunc)(int64_t context, EKLayer* layer, EKFeatureArray& features);
    typedef void (*AfterUndoRedoFunc)(int64_t context, EKLayer* layer, EKFeatureArray& features);

    EKRenderArgs();
    ~EKRenderArgs();
    EKRenderArgs(const EKRenderArgs&) = delete;
    EKRenderArgs& operator=(const EKRenderArgs&) = delete;

    void SetAfterNetLayerAddFunc(LayerFunc func, int64_t context) { m_NetLayerAdd = {func, context}; }
    void SetAfterNetTerrainAddFunc(TerrainFunc func, int64_t context) { m_NetTerrainAdd = {func, context}; }
    void SetHudControlMouseIntoFunc(HudControlFunc func, int64_t context) { m_HudInto = {func, context}; }
    void SetHudControlMouseOutFunc(HudControlFunc func, int64_t context) { m_HudOut = {func, context}; }
    void SetHudControlMouseDownFunc(HudControlFunc func, int64_t context) { m_HudDown = {func, context}; }
    void SetTrackPolygonEndFunc(TrackPolygonFunc func, int64_t context) { m_TrackPolygon = {func, context}; }
    void SetTrackPolylineEndFunc(TrackPolylineFunc func, int64_t context) { m_TrackPolyline = {func, context}; }
    void SetTrackRectEndFunc(TrackRectFunc func, int64_t context) { m_TrackRect = {func, context}; }
    void SetObjectEditFunc(ObjectEditFunc func, int64_t context) { m_ObjectEdit = {func, context}; }
    void SetBeforeUndoRedoAddFeatureFunc(BeforeUndoRedoFunc func, int64_t context) { m_BeforeAdd = {func, context}; }
    void SetBeforeUndoRedoDelFeatureFunc(BeforeUndoRedoFunc func, int64_t context) { m_BeforeDel = {func, context}; }
    void SetAfterUndoRedoAddFeatureFunc(AfterUndoRedoFunc func, int64_t context) { m_AfterAdd = {func, context}; }
    void SetAfterUndoRedoDelFeatureFunc(AfterUndoRedoFunc func, int64_t context) { m_AfterDel = {func, context}; }

    void FireAfterNetLayerAdd(EKLayer* layer) const;
    void FireAfterNetTerrainAdd(EKTerrain* terrain) const;
    void FireHudControlMouseInto(EKHudControl* control) const;
    void FireHudControlMouseOut(EKHudControl* control) const;
    void FireHudControlMouseDown(EKHudControl* control) const;
    void FireTrackPolygonEnd(EKGeoPolygon3D* polygon) const;
    void FireTrackPolylineEnd(EKGeoPolyline3D* polyline) const;
    void FireTrackRectEnd(EKGeoPolygon3D* polygon, const EKRect2d& rect, const EKPoint3d& first,
                          const EKPoint3d& second) const;
    void FireObjectEdit(EKGeometry* geometry, int node, EKEAction action) const;
    unsigned char FireBeforeUndoRedoAddFeature(EKLayer* layer, EKFeatureArray& features) const;
    unsigned char FireBeforeUndoRedoDelFeature(EKLayer* layer, EKFeatureArray& features) const;
    void FireAfterUndoRedoAddFeature(EKLayer* layer, EKFeatureArray& features) const;
    void FireAfterUndoRedoDelFeature(EKLayer* layer, EKFeatureArray& features) const;

    bool IsAntialiasing() const { return m_bAntialiasing; }
    void SetAntialiasing(bool antialiasing) { m_bAntialiasing = antialiasing; }
    double GetTerrainExaggerate() const { return m_dTerrainExaggerate; }
    // Clamped to 0.1–10.
    void SetTerrainExaggerate(double exaggerate);

    EKRenderSelection* GetRenderSelection() const { return m_pSelection.get(); }
    void SetEditSelectLocked(bool locked) { m_bEditSelectLocked = locked; }
    bool IsEditSelectLocked() const { return m_bEditSelectLocked; }
    EKEditHistory* GetEditHistory() const { return m_pEditHistory.get(); }
    EKPolygonStyle3D* GetDefaultPolygonStyle() const { return m_pDefaultPolygonStyle.get(); }
    EKGGrid* GetGGrid() const { return m_pGGrid; }

    // The camera whose view picking uses (not owned).
    void SetCamera(EKSphereCamera* camera) { m_pCamera = camera; }
    // Where the pick ray through a widget pixel (y down) meets the globe, Cartesian: the drawn
    // tile meshes when there are any under it, else the sphere.
    bool IntersectRayWithTerrain(const EKPoint2i& point, EKVec3d& hit, bool accurate);
    // The same for a ray in world coordinates (origin, direction); false when it misses.
    bool IntersectRayWithTerrain(const EKVec3d& origin, const EKVec3d& direction, EKVec3d& hit) const;
    // The globe surface that picking tests against (not owned; null for none).
    void SetGlobeTiles(EKGlobeTiles* tiles) { m_pGlobeTiles = tiles; }
    // The last mouse position the window reported, and the ground under it: longitude°,
    // latitude°, height above the sphere; (0, 0, 0) when nothing is under it.
    void SetMousePoint(const EKPoint2i& point);
    EKPoint3d GetGeoMousePointOnTerrain() const { return m_GeoMousePoint; }

    // Edited nodes snap to other objects.
    unsigned char m_bObjectSnap = 0;
    // Owned; the same object as GetGGrid.
    EKGGrid* m_pGGrid;

private:
    template <class F>
    struct Callback
    {
        F func = nullptr;
        int64_t context = 0;
    };

    Callback<LayerFunc> m_NetLayerAdd;
    Callback<TerrainFunc> m_NetTerrainAdd;
    Callback<HudControlFunc> m_HudInto;
    Callback<HudControlFunc> m_HudOut;
    Callback<HudControlFunc> m_HudDown;
    Callback<TrackPolygonFunc> m_TrackPolygon;
    Callback<TrackPolylineFunc> m_TrackPolyline;
    Callback<TrackRectFunc> m_TrackRect;
    Callback<ObjectEditFunc> m_ObjectEdit;
    Callback<BeforeUndoRedoFunc> m_BeforeAdd;
    Callback<BeforeUndoRedoFunc> m_BeforeDel;
    Callback<AfterUndoRedoFunc> m_AfterAdd;
    Callback<AfterUndoRedoFunc> m_AfterDel;

    EKGlobeTiles* m_pGlobeTiles = nullptr;
    bool m_bAntialiasing = false;
    double m_dTerrainExaggerate = 1.0;
    bool m_bEditSelectLocked = false;
    std::unique_ptr<EKRenderSelection> m_pSelection;
    std::unique_ptr<EKEditHistory> m_pEditHistory;
    std::unique_ptr<EKPolygonStyle3D> m_pDefaultPolygonStyle;
    std::unique_ptr<EKGGrid> m_pOwnedGGrid;
    EKSphereCamera* m_pCamera = nullptr;
    EKPoint3d m_GeoMousePoint;
};

} // namespace EKC
