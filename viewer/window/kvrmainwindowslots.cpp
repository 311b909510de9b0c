// The main window's reactions once the engine runs: wiring, HUD commands, picking, the context
// menu and the balloon. They are filled in with the wiring; until then the started program is a
// viewer without them.
#include "window/kvrmainwindow.h"

#include <QKeyEvent>

namespace KVR {

void KVRMainWindow::ConnectRenderWidgetDrawSignals(bool) {}
void KVRMainWindow::CloseBubbleWebView() {}

void KVRMainWindow::SlotEngineInitSuccess() {}
void KVRMainWindow::SlotConnectSignal() {}
void KVRMainWindow::SlotCancelFullScreen(QKeyEvent*) {}
void KVRMainWindow::SlotShowRightMenu(EKPoint2i) {}
void KVRMainWindow::SlotRenderWidgetHudButtonClicked(EKString) {}
void KVRMainWindow::SlotTrackPolygonAdded(EKGeoPolygon3D*) {}
void KVRMainWindow::SlotTrackPolylineAdded(EKGeoPolyline3D*) {}
void KVRMainWindow::SlotTrackRectAdded(EKGeoPolygon3D*) {}
void KVRMainWindow::SlotFeatureMouseClick(EKFeature*, EKPoint2i, EKVec3d) {}
void KVRMainWindow::SlotCameraBeginMove() {}
void KVRMainWindow::SlotDisHightLighSelectFeature() {}
void KVRMainWindow::SlotClearDrawPolygon() {}
void KVRMainWindow::SlotDeleteSelectFeature() {}
void KVRMainWindow::SlotCenterFlying() {}
void KVRMainWindow::SlotSetFullScreen() {}
void KVRMainWindow::SlotRemoveRightActions(bool) {}
void KVRMainWindow::SlotDisSetSelectedFeature(bool) {}
void KVRMainWindow::SlotCopyLocationToClipboard() {}
void KVRMainWindow::SlotCtrlCombineShortCutKey(Qt::Key) {}
void KVRMainWindow::SlotHighLightDragArea() {}
void KVRMainWindow::SlotDestroyHighLightDragArea() {}
void KVRMainWindow::SlotUpdateHighLightFeature(EKFeature*) {}

void KVRMainWindow::keyPressEvent(QKeyEvent* event)
{
    QMainWindow::keyPressEvent(event);
}

} // namespace KVR

