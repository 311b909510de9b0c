// The main window's reactions once the engine runs: wiring, HUD commands, picking, the context
// menu, the balloon, the dialog slots and the after-welcome sequence. They are filled in with
// the wiring; until then the started program is a viewer without them.
#include "window/kvrmainwindow.h"

#include <QKeyEvent>

namespace KVR {

void KVRMainWindow::ConnectRenderWidgetDrawSignals(bool) {}
void KVRMainWindow::CloseBubbleWebView() {}

void KVRMainWindow::SlotSelectObject(EKPoint2i) {}
void KVRMainWindow::SlotEngineInitSuccess() {}
void KVRMainWindow::SlotConnectSignal() {}
void KVRMainWindow::SlotCancelFullScreen(QKeyEvent*) {}
void KVRMainWindow::SlotDrawRectObject(EKPoint2i) {}
void KVRMainWindow::SlotDrawPolygonObject(EKPoint2i) {}
void KVRMainWindow::SlotShowRightMenu(EKPoint2i) {}
void KVRMainWindow::SlotShowDataDownLoadDialog(KVROperateDialogType, KVRImportTaskInfo*) {}
void KVRMainWindow::SlotFlyAlongLineAction() {}
void KVRMainWindow::SlotShowOperateDialog(KVROperateDialogType) {}
void KVRMainWindow::SlotShowPropertyDialogForDblClk(EKC::EKFeature*) {}
void KVRMainWindow::SlotDeleteDataDownLoadPoint() {}
void KVRMainWindow::ShowPropertyDialog(KVRSceneDataTreeWidget*, KVRPropertyDialogType) {}
void KVRMainWindow::SlotRenderWidgetHudButtonClicked(EKString) {}
void KVRMainWindow::SlotCloseStartDialog() {}
void KVRMainWindow::SlotTrackPolygonAdded(EKGeoPolygon3D*) {}
void KVRMainWindow::SlotTrackPolylineAdded(EKGeoPolyline3D*) {}
void KVRMainWindow::SlotTrackRectAdded(EKGeoPolygon3D*) {}
void KVRMainWindow::SlotFeatureMouseClick(EKFeature*, EKPoint2i, EKVec3d) {}
void KVRMainWindow::SlotCameraBeginMove() {}
void KVRMainWindow::SlotShowModelMarkerPropertyDialog(KVRSceneDataTreeWidget*, KVRPropertyDialogType, EKC::EKPoint3d, bool) {}
void KVRMainWindow::SlotShowModelRectanglePropertyDialog(KVRSceneDataTreeWidget*, KVRPropertyDialogType, EKC::EKGeoPolygon3D*) {}
void KVRMainWindow::SlotDisHightLighSelectFeature() {}
void KVRMainWindow::SlotClearDrawPolygon() {}
void KVRMainWindow::SlotDeleteSelectFeature() {}
void KVRMainWindow::SlotDeleteOperateInfoDialog() {}
void KVRMainWindow::SlotCenterFlying() {}
void KVRMainWindow::SlotInitStartDialog() {}
void KVRMainWindow::SlotSetFullScreen() {}
void KVRMainWindow::SlotRemoveRightActions(bool) {}
void KVRMainWindow::SlotDisSetSelectedFeature(bool) {}
void KVRMainWindow::SlotCopyLocationToClipboard() {}
void KVRMainWindow::SlotCtrlCombineShortCutKey(Qt::Key) {}
void KVRMainWindow::SlotHighLightDragArea() {}
void KVRMainWindow::SlotDestroyHighLightDragArea() {}
void KVRMainWindow::SlotUpdateHighLightFeature(EKFeature*) {}
void KVRMainWindow::SlotUpdatePropertyDialog() {}
void KVRMainWindow::SlotAddDragDropModel(QStringList, EKPoint2i) {}
void KVRMainWindow::DisenableDataDownload() {}
void KVRMainWindow::ConnectToServer() {}
void KVRMainWindow::ShowLoginResult(int, QString, QString) {}

void KVRMainWindow::keyPressEvent(QKeyEvent* event)
{
    QMainWindow::keyPressEvent(event);
}

void KVRMainWindow::ForceUpdate(KVRUpdateInfo&) {}
void KVRMainWindow::FullUpdate(KVRUpdateInfo&) {}
void KVRMainWindow::IncrementalUpdate(KVRUpdateInfo&) {}
void KVRMainWindow::SetVideoCardInfoTips() {}
void KVRMainWindow::ShowVideoCardTips() {}
void KVRMainWindow::UserLogin() {}
void KVRMainWindow::SaveStartLoginLog() {}

} // namespace KVR
