/*
 * Builds a line or polygon vertex by vertex from clicks, inside a feature that already sits in a
 * layer. A click on the ground either starts a feature or appends to the held one, moves redraw a
 * rubber band in the overlay, and a double click closes the work. Continuing a selected feature
 * sets up the same state and then shares the appending path. Holding a feature means holding a
 * reference to it, which Drop gives back. History is written once, in End, so a drawing dropped
 * any other way leaves no entry.
 */
#include "ekdrawtool.h"

#include <cstdlib>

#include "ek3dwindow.h"
#include "ekedithistory.h"
#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekfeaturelayer.h"
#include "ekfeaturerenderer.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "ekglobe3dscene.h"
#include "ekinteractionhandler.h"
#include "ekmemorylayer.h"
#include "ekpolygonstyle3d.h"
#include "ekrenderargs.h"
#include "eksimplelinestyle3d.h"

namespace EKC {

namespace {

// Makes a new style on each call, because every caller hands the result to a geometry and keeps no
// pointer to it.
EKSimpleLineStyle3D* MakeRedLine()
{
    auto* style = new EKSimpleLineStyle3D;
    style->SetLineColor(EKColor3(1.0f, 0.0f, 0.0f, 1.0f));
    style->SetLineWidth(2.0f);
    return style;
}

// The last vertex of part 0 (a ring's last before its closing point).
EKPoint3d LastVertex(const EKGeoPartsGeometry& geometry)
{
    // Part 0 must hold at least one point, which Geometry() checks for the callers. For a ring A B
    // C A, n is 4 and points[2] gives C; a ring of one point takes the last return, as n - 2 would
    // be -1.
    const int n = geometry.GetSubPntCount(0);
    const EKPoint3d* points = geometry.GetPoints(0);
    if (geometry.GetType() == EKGeometry::GEO_POLYGON && n > 1)
        return points[n - 2];
    return points[n - 1];
}

} // namespace

EKDrawTool::EKDrawTool(EKInteractionHandler& handler)
    : m_Handler(handler)
{
}

// Drop reaches the overlay through the handler, so the overlay must still exist when the tool is
// destroyed.
EKDrawTool::~EKDrawTool()
{
    Drop();
}

EKGeoPartsGeometry* EKDrawTool::Geometry() const
{
    auto* geometry = m_pFeature ? dynamic_cast<EKGeoPartsGeometry*>(m_pFeature->GetGeometry()) : nullptr;
    return geometry && geometry->GetSubPntCount(0) > 0 ? geometry : nullptr;
}

bool EKDrawTool::Handle(const EKActionInput& input)
{
    EKPoint3d geo;
    switch (input.kind) {
    case EKActionInput::L_UP:
        if (input.click && m_Handler.PickGround(input.point, geo)) {
            // Before the first vertex m_pFeature is null, so Snap has no feature of this tool to
            // consider.
            geo = m_Handler.Snap(input.point, geo, m_pFeature);
            if (m_pFeature)
                AddVertex(input.point, geo);
            else if (!m_bContinuing)
                Start(geo);
        }
        // The press was not claimed here, so the release is passed on too, even when it added a
        // vertex.
        return false;
    case EKActionInput::MOVE:
        // The Geometry() test also protects ShowRubber, which dereferences the geometry unchecked.
        if (Geometry() && m_Handler.PickGround(input.point, geo))
            ShowRubber(geo);
        return false;
    case EKActionInput::L_DBLCLK:
        if (!m_pFeature)
            return false;
        End();
        return true;
    default: return false;
    }
}

void EKDrawTool::Start(const EKPoint3d& geo)
{
    EKGlobe3DScene* scene = m_Handler.GetScene();
    // A destination that is not a feature layer makes the cast null and also ends in the memory
    // layer.
    EKFeatureLayer* layer = dynamic_cast<EKFeatureLayer*>(scene->GetDestLayerFeatureAdd());
    if (!layer)
        layer = scene->GetMemoryLayer();
    const EKEAction action = m_Handler.GetAction();
    EKGeoPartsGeometry* geometry = nullptr;
    if (action == EKEA_DRAW_LINE) {
        geometry = new EKGeoPolyline3D;
        geometry->SetStyleDirectly(MakeRedLine());
    } else {
        geometry = new EKGeoPolygon3D;
        if (const EKPolygonStyle3D* style = scene->GetRenderArgs()->GetDefaultPolygonStyle())
            geometry->SetStyleCopy(style);
    }
    geometry->Make(&geo, 1);
    geometry->SetAltitudeMode(EKGeometry::ALTITUDE_CLAMP);
    auto* feature = new EKFeature;
    feature->SetGeometryDirectly(geometry);
    // On refusal the feature is still ours to delete; m_pFeature stays null, so the next click
    // starts afresh.
    if (!layer->AddFeature(feature)) {
        delete feature;
        return;
    }
    // The tool's own reference keeps the feature alive until Drop, whatever the layer does. All
    // state is set before the callbacks below, which may come back and end the drawing.
    feature->AddRef();
    m_pFeature = feature;
    m_pLayer = layer;
    m_eAction = action;
    scene->Refresh();
    if (EK3DWindow* window = scene->GetWindow())
        window->FireDrawAddFeature(layer->FindRenderer(feature));
    // The callback may have ended the drawing (a new action, say).
    if (m_pFeature == feature)
        scene->GetRenderArgs()->FireObjectEdit(geometry, -1, action);
}

void EKDrawTool::AddVertex(const EKPoint2i& pixel, const EKPoint3d& geo)
{
    EKGeoPartsGeometry* geometry = Geometry();
    if (!geometry)
        return;
    // A click on the previous vertex (the first half of a double click, say) adds nothing.
    EKPoint2d last;
    // The limit applies per axis: a vertex at (100, 50) swallows a click at (103, 52) but not one
    // at (104, 50). If the vertex has no pixel, the click is added.
    if (m_Handler.ToPixel(LastVertex(*geometry), geometry->GetAltitudeMode(), last) &&
        std::abs(last.x - pixel.x) <= 3.5 && std::abs(last.y - pixel.y) <= 3.5)
        return;
    geometry->AddPoints(&geo, 1, 0);
    m_pFeature->SetNeedRebuildRenderer(true);
    // The band still starts at the former last vertex; the next move draws it from the new one.
    m_Handler.GetOverlay().Clear(EKInteractionOverlay::RUBBER);
    m_Handler.GetScene()->Refresh();
    m_Handler.GetScene()->GetRenderArgs()->FireObjectEdit(geometry, -1, m_eAction);
}

void EKDrawTool::ShowRubber(const EKPoint3d& mouse)
{
    const EKGeoPartsGeometry* geometry = Geometry();
    // A polygon previews both new edges: with ring A B A and the mouse at M the band is B, M, A.
    // With a single vertex there is no closing edge yet, so two points are enough.
    EKPoint3d band[3] = {LastVertex(*geometry), mouse, geometry->GetPoints(0)[0]};
    const int n = geometry->GetType() == EKGeometry::GEO_POLYGON && geometry->GetSubPntCount(0) > 1 ? 3 : 2;
    auto* line = new EKGeoPolyline3D;
    line->Make(band, n);
    line->SetAltitudeMode(EKGeometry::ALTITUDE_CLAMP);
    line->SetStyleDirectly(MakeRedLine());
    m_Handler.GetOverlay().Set(EKInteractionOverlay::RUBBER, line);
    m_Handler.GetScene()->Refresh();
}

void EKDrawTool::Continue()
{
    if (m_pFeature)
        return;
    auto* renderer = dynamic_cast<EKFeatureRenderer*>(m_Handler.GetScene()->GetSelectedObject());
    EKFeature* feature = renderer ? renderer->GetFeature() : nullptr;
    const EKGeometry* geometry = feature ? feature->GetGeometry() : nullptr;
    if (!geometry || (geometry->GetType() != EKGeometry::GEO_POLYLINE && geometry->GetType() != EKGeometry::GEO_POLYGON))
        return;
    feature->AddRef();
    m_pFeature = feature;
    m_pLayer = renderer->GetLayer();
    m_eAction = EKEA_SELECT;
    m_bContinuing = true;
    // Cloned before any vertex is appended, since End compares against it and records it as the
    // earlier state.
    m_pBackup.reset(feature->Clone());
}

void EKDrawTool::End()
{
    if (!m_pFeature)
        return;
    EKRenderArgs* args = m_Handler.GetScene()->GetRenderArgs();
    if (m_bContinuing) {
        const auto* before = dynamic_cast<const EKGeoPartsGeometry*>(m_pBackup->GetGeometry());
        const EKGeoPartsGeometry* now = Geometry();
        // Continuing only appends, so equal counts mean nothing was added and no entry is written.
        // Going from 5 to 7 points gives one entry for both vertices.
        if (before && now && before->GetPointCount() != now->GetPointCount()) {
            m_pFeature->MarkModifyFlag(EKFeature::MODIFY_CHANGED);
            if (m_pLayer)
                m_pLayer->SetModified(true);
            args->GetEditHistory()->AddElem(m_pLayer, m_pBackup.get(), m_pFeature, EKEditHistory::EDIT_MODIFY);
        }
    } else {
        args->GetEditHistory()->AddElem(m_pLayer, m_pFeature, m_pFeature, EKEditHistory::EDIT_ADD);
    }
    // Must follow the recording, because it frees the backup and lets go of the feature.
    Drop();
    m_Handler.GetScene()->Refresh();
}

void EKDrawTool::Drop()
{
    m_Handler.GetOverlay().Clear(EKInteractionOverlay::RUBBER);
    // The members are cleared before DecRef, so the tool holds no stale pointer if that was the
    // last reference.
    EKFeature* feature = m_pFeature;
    m_pFeature = nullptr;
    m_pLayer = nullptr;
    m_bContinuing = false;
    m_pBackup.reset();
    if (feature)
        feature->DecRef();
}

void EKDrawTool::ForgetLayer(const EKLayer* layer)
{
    if (m_pFeature && layer == m_pLayer)
        Drop();
}

void EKDrawTool::ForgetFeatures(const EKFeatureArray& features)
{
    // Testing m_pFeature in the condition ends the loop once Drop has run.
    for (int i = 0; m_pFeature && i < features.GetSize(); ++i)
        if (features[i] == m_pFeature)
            Drop();
}

} // namespace EKC
