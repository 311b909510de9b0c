// What the window keeps of the 3D view's picking and drawing: the highlighted feature, the
// tracked shapes, the selected feature's deletion and its link to the scene data tree.
#include "window/kvrmainwindow.h"

#include "ekfeature.h"
#include "ekfeaturerenderer.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "engine/kvrengine.h"
#include "widget/kvrscenedatatreewidget.h"

namespace KVR {

void KVRMainWindow::SlotTrackPolygonAdded(EKGeoPolygon3D* pGeoPolygon)
{
    m_pTrackPolygon = pGeoPolygon;
}

// A rectangle arrives as a polygon and shares m_pTrackPolygon, so the later of the two shapes
// replaces the earlier one.
void KVRMainWindow::SlotTrackRectAdded(EKGeoPolygon3D* pGeoPolygon)
{
    m_pTrackPolygon = pGeoPolygon;
}

void KVRMainWindow::SlotTrackPolylineAdded(EKGeoPolyline3D* pGeoPolyline)
{
    m_pTrackPolyline = pGeoPolyline;
}

// Only the pointer is forgotten; the shape is not deleted here and the tracked polyline stays.
void KVRMainWindow::SlotClearDrawPolygon()
{
    m_pTrackPolygon = nullptr;
}

// The flag takes effect at the next right click, when SlotShowRightMenu reads it.
void KVRMainWindow::SlotRemoveRightActions(bool bRemove)
{
    m_bRemoveRightActions = bRemove;
}

void KVRMainWindow::SlotUpdateHighLightFeature(EKFeature* pFeature)
{
    m_pHighLightFeature = pFeature;
}

// Forgetting the feature makes a repeated call harmless. It runs when the context menu hides and
// whenever the drawing links are switched.
void KVRMainWindow::SlotDisHightLighSelectFeature()
{
    if (!m_pHighLightFeature)
        return;
    m_pHighLightFeature->SetHighlight(false);
    m_pHighLightFeature = nullptr;
}

// True cuts the link to the tree and false makes it again. The connect is not unique, so call with
// false only after true; otherwise the tree's slot runs twice for one signal.
void KVRMainWindow::SlotDisSetSelectedFeature(bool bDisconnect)
{
    if (bDisconnect)
        disconnect(this, SIGNAL(SignalSetCurrentItemByFeature(EKC::EKFeature*)), m_pSceneDataTreeWidget,
                   SLOT(SlotSetCurrentItemByFeature(EKC::EKFeature*)));
    else
        connect(this, SIGNAL(SignalSetCurrentItemByFeature(EKC::EKFeature*)), m_pSceneDataTreeWidget,
                SLOT(SlotSetCurrentItemByFeature(EKC::EKFeature*)));
}

// Only asks for the deletion: the tree does it on SignalDeleteSelectFeature. The request goes out
// only while the named dialog exists, the select action is active and no drawing is pending.
void KVRMainWindow::SlotDeleteSelectFeature()
{
    if (!findChild<QWidget*>(QStringLiteral("OperateInfomationDialog")) || !m_pEngine->window
        || m_pEngine->window->GetAction() != EKC::EKEA_SELECT || m_pEngine->pendingDrawKind != 0 || !m_pEngine->scene)
        return;
    EKC::EKRenderer* selected = m_pEngine->scene->GetSelectedObject();
    // Guards the cast below, since the selected object may be another kind of renderer.
    if (!selected || !selected->IsFeatureRenderer())
        return;
    EKFeature* feature = static_cast<EKC::EKFeatureRenderer*>(selected)->GetFeature();
    if (feature && feature->GetGeometry())
        emit SignalDeleteSelectFeature(feature);
}

} // namespace KVR
