// The 3D view's context menu and its window-side commands: copy location and centre flight.
#include "window/kvrmainwindow.h"

#include <QCursor>
#include <QMenu>

#include "ekfeature.h"
#include "ekfeaturerenderer.h"
#include "ekgeometry.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "ekhittestitem.h"
#include "ekmemorylayer.h"
#include "ekspherecamera.h"
#include "engine/kvrengine.h"
#include "tool/kvrclipboardtool.h"
#include "tool/kvrscreenpositiontool.h"
#include "window/kvrglobals.h"

namespace KVR {

// Runs the context menu for one right click: it stores the position, looks for a feature under the
// cursor, trims the menu to it and blocks in exec until the menu closes. It does nothing while the
// 3D window is busy with another action.
void KVRMainWindow::SlotShowRightMenu(EKPoint2i pntTmp)
{
    if (!m_pEngine->window || m_pEngine->window->GetAction() != EKC::EKEA_NONE)
        return;
    KVRGlobeContextMenu& menu = m_globeContextMenu;
    menu.ResetActions();
    if (isFullScreen())
        menu.SetRoutePointActionsVisible(false);

    // Stored before the hit test, so that SlotCopyLocationToClipboard has the clicked position
    // even when no feature is hit.
    GetGeoPositionAtScreenPoint(g_pntRightMenuPosition, pntTmp, m_pEngine);

    EKC::EKGlobe3DScene* scene = m_pEngine->scene;
    EKC::EKHitTestItem hit;
    EKC::EKFeature* feature = nullptr;
    // The cast below is valid only because IsFeatureRenderer is tested first.
    if (scene && scene->HitTest(pntTmp, hit, false, true, true, true, -1) && hit.GetRenderer()
        && hit.GetRenderer()->IsFeatureRenderer())
        feature = static_cast<EKC::EKFeatureRenderer*>(hit.GetRenderer())->GetFeature();
    EKC::EKLayer* layer = feature ? feature->GetLayer() : nullptr;
    if (!layer) {
        menu.ExecWithoutObjectActions();
        return;
    }
    // A layer can only come from a hit in the scene, so scene is not null here.
    if (layer == scene->GetMemoryLayer())
        menu.RemoveObjectActions();
    menu.AdjustForLayer(layer);

    EKC::EKGeometry* geometry = feature->GetGeometry();
    if (!geometry) {
        menu.ExecWithoutObjectActions();
        return;
    }
    // Kept for SlotDisHightLighSelectFeature, which runs when the menu hides.
    m_pHighLightFeature = feature;
    // A marker's own position replaces the clicked one, so copying gives the marker's coordinates.
    if (geometry->GetType() == EKC::EKGeometry::GEO_MARKER)
        g_pntRightMenuPosition = geometry->GetPosition();
    menu.AdjustForGeometryType(geometry);
    if (m_bRemoveRightActions)
        menu.RemoveObjectActions();

    if (menu.menu->actions().isEmpty())
        return;
    // Both signals must go out before exec, which returns only after the menu has closed.
    emit SignalSetCurrentFeatureHighLight(feature);
    emit SignalSetCurrentItemByFeature(feature);
    menu.menu->exec(QCursor::pos());
}

void KVRMainWindow::SlotCopyLocationToClipboard()
{
    CopyLocationToClipboard(g_pntRightMenuPosition);
    emit SignalRecordUserOperation(QStringLiteral("0210"), QString(), QString());
}

void KVRMainWindow::SlotCenterFlying()
{
    if (m_pEngine->scene && m_pEngine->scene->GetSphereCamera())
        m_pEngine->scene->GetSphereCamera()->FlyAroundCenter(false, 10000.0, 0, 0);
    emit SignalRecordUserOperation(QStringLiteral("0212"), QString(), QString());
}

} // namespace KVR
