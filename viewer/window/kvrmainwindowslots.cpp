// The main window's reactions once the engine runs: wiring, HUD commands, picking, the context
// menu, the balloon, the dialog slots and the after-welcome sequence. They are filled in with
// the wiring; until then the started program is a viewer without them.
#include "window/kvrmainwindow.h"

namespace KVR {


void KVRMainWindow::SlotSelectObject(EKPoint2i) {}
void KVRMainWindow::SlotDrawRectObject(EKPoint2i) {}
void KVRMainWindow::SlotDrawPolygonObject(EKPoint2i) {}
void KVRMainWindow::SlotShowDataDownLoadDialog(KVROperateDialogType, KVRImportTaskInfo*) {}
void KVRMainWindow::SlotFlyAlongLineAction() {}
void KVRMainWindow::SlotShowOperateDialog(KVROperateDialogType) {}
void KVRMainWindow::SlotShowPropertyDialogForDblClk(EKC::EKFeature*) {}
void KVRMainWindow::SlotDeleteDataDownLoadPoint() {}
void KVRMainWindow::ShowPropertyDialog(KVRSceneDataTreeWidget*, KVRPropertyDialogType) {}
void KVRMainWindow::SlotCloseStartDialog() {}
void KVRMainWindow::SlotShowModelMarkerPropertyDialog(KVRSceneDataTreeWidget*, KVRPropertyDialogType, EKC::EKPoint3d, bool) {}
void KVRMainWindow::SlotShowModelRectanglePropertyDialog(KVRSceneDataTreeWidget*, KVRPropertyDialogType, EKC::EKGeoPolygon3D*) {}
void KVRMainWindow::SlotDeleteOperateInfoDialog() {}
void KVRMainWindow::SlotInitStartDialog() {}
void KVRMainWindow::SlotUpdatePropertyDialog() {}
void KVRMainWindow::SlotAddDragDropModel(QStringList, EKPoint2i) {}
void KVRMainWindow::DisenableDataDownload() {}
void KVRMainWindow::ConnectToServer() {}
void KVRMainWindow::ShowLoginResult(int, QString, QString) {}

void KVRMainWindow::ForceUpdate(KVRUpdateInfo&) {}
void KVRMainWindow::FullUpdate(KVRUpdateInfo&) {}
void KVRMainWindow::IncrementalUpdate(KVRUpdateInfo&) {}
void KVRMainWindow::SetVideoCardInfoTips() {}
void KVRMainWindow::ShowVideoCardTips() {}
void KVRMainWindow::UserLogin() {}
void KVRMainWindow::SaveStartLoginLog() {}

} // namespace KVR
