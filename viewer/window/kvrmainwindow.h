#pragma once

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <functional>

#include "ekpoint.h"
#include "ekstring.h"
#include "ekvec.h"
#include "widget/kvrglobecontextmenu.h"
#include "control/kvroperatedialogtype.h"
#include "model/kvroperationcodetable.h"
#include "dialog/kvrpropertydialogtype.h"

class QHBoxLayout;
class QKeyEvent;
class QSplitter;
class QVBoxLayout;

namespace EKC {
class EKFeature;
class EKGeoPolygon3D;
class EKGeoPolyline3D;
} // namespace EKC

namespace KVR {

// Slots and signals are connected by signature with the engine types unqualified.
using EKC::EKFeature;
using EKC::EKGeoPolygon3D;
using EKC::EKGeoPolyline3D;
using EKC::EKPoint2i;
using EKC::EKPoint3d;
using EKC::EKString;
using EKC::EKVec3d;

class KVRBubbleWebView;
class KVRDataDownLoadDialog;
class KVREngine;
class KVRLeftControlWidget;
class KVRLoginTool;
class KVROperateFunction;
class KVROperateInformationDialog;
class KVROptionsConfigTool;
class KVRPropertyDialog;
class KVRRememberedLogin;
class KVRRenderWidget;
class KVRRibbonControlWidget;
class KVRSceneDataTreeWidget;
class KVRStartDialog;
class KVRStatisticsServiceTool;
class KVRUpdateTool;
struct KVRImportTaskInfo;
struct KVRUpdateInfo;

// The program's one window: the ribbon above, the left panel and the 3D view side by side
// below. It owns the engine facade and deletes it before its child widgets go.
class KVRMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit KVRMainWindow(QWidget* parent = nullptr);
    ~KVRMainWindow() override;

    KVREngine* GetEngine() const { return m_pEngine; }
    KVRRibbonControlWidget* GetRibbonControlWidget() const { return m_pRibbonControlWidget; }
    KVRLeftControlWidget* GetLeftControlWidget() const { return m_pLeftControlWidget; }
    KVRRenderWidget* GetRenderWidget() const { return m_pRenderWidget; }
    KVRSceneDataTreeWidget* GetSceneDataTreeWidget() const { return m_pSceneDataTreeWidget; }
    KVRGlobeContextMenu& GetGlobeContextMenu() { return m_globeContextMenu; }

    // Connects (true) or removes (false) the render widget's selection and tracking signals,
    // for dialogs that take the 3D view's drawing over; drops the highlight first.
    void ConnectRenderWidgetDrawSignals(bool bConnect);
    // Deletes the open balloon view.
    void CloseBubbleWebView();

signals:
    void SignalSetCurrentItemByFeature(EKC::EKFeature*);
    void SignalSetCurrentFeatureHighLight(EKC::EKFeature*);
    void SignalShowStartDialog();
    void SignalShowPropertyDialog(EKC::EKFeature*);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);
    void SignalCancelFullScreen();
    void SignalGUIEnabled(bool);
    void SignalDeleteSelectFeature(EKC::EKFeature*);
    void SignalSetSelectFeature(EKC::EKFeature*);
    void SignalToolbarShortCut(EKString strKey);
    void SignalCtrlCombineKeyPress(Qt::Key key);
    void SignalSendSelectFeatureName(EKFeature* pFeature);

public slots:
    void SlotSelectObject(EKPoint2i pntTmp);
    void SlotEngineInitSuccess();
    void SlotConnectSignal();
    void SlotCancelFullScreen(QKeyEvent* event);
    void SlotDrawRectObject(EKPoint2i pntTmp);
    void SlotDrawPolygonObject(EKPoint2i pntTmp);
    void SlotShowRightMenu(EKPoint2i pntTmp);
    void SlotShowDataDownLoadDialog(KVROperateDialogType DataDownlodType, KVRImportTaskInfo* importTaskInfo);
    void SlotFlyAlongLineAction();
    void SlotShowOperateDialog(KVROperateDialogType typ);
    void SlotShowPropertyDialogForDblClk(EKC::EKFeature*);
    void SlotDeleteDataDownLoadPoint();
    void ShowPropertyDialog(KVRSceneDataTreeWidget*, KVRPropertyDialogType ShowType);
    void SlotRenderWidgetHudButtonClicked(EKString strButtonName);
    void SlotCloseStartDialog();
    void SlotTrackPolygonAdded(EKGeoPolygon3D* pGeoPolygon);
    void SlotTrackPolylineAdded(EKGeoPolyline3D* pGeoPolyline);
    void SlotTrackRectAdded(EKGeoPolygon3D* pGeoPolygon);
    void SlotFeatureMouseClick(EKFeature* pFeature, EKPoint2i pntMousePos, EKVec3d vecIntersect);
    void SlotCameraBeginMove();
    void SlotShowModelMarkerPropertyDialog(KVRSceneDataTreeWidget* sdtw, KVRPropertyDialogType ShowType,
                                           EKC::EKPoint3d pntMarker, bool bAltitudeMode);
    void SlotShowModelRectanglePropertyDialog(KVRSceneDataTreeWidget*, KVRPropertyDialogType, EKC::EKGeoPolygon3D*);
    void SlotDisHightLighSelectFeature();
    void SlotRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);
    void SlotClearDrawPolygon();
    void SlotDeleteSelectFeature();
    void SlotDeleteOperateInfoDialog();
    void SlotCenterFlying();
    void SlotInitStartDialog();
    void SlotSetFullScreen();
    void SlotRemoveRightActions(bool);
    void SlotDisSetSelectedFeature(bool);
    void SlotCopyLocationToClipboard();
    void SlotCtrlCombineShortCutKey(Qt::Key key);
    void SlotHighLightDragArea();
    void SlotDestroyHighLightDragArea();
    void SlotUpdateHighLightFeature(EKFeature* pFeature);
    void SlotUpdatePropertyDialog();
    void SlotAddDragDropModel(QStringList strFileList, EKPoint2i pntTmp);
    void DisenableDataDownload();
    void ConnectToServer();
    void ShowLoginResult(int nAutoLoginState, QString strUserName, QString strPwd);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void InitLayout();

    // The after-welcome sequence.
    void ForceUpdate(KVRUpdateInfo& info);
    void FullUpdate(KVRUpdateInfo& info);
    void IncrementalUpdate(KVRUpdateInfo& info);
    void SetVideoCardInfoTips();
    void ShowVideoCardTips();
    void UserLogin();
    void SaveStartLoginLog();

    // Replaces the property dialog by the one make builds, wires it to the window and the tree
    // and shows it below the window's top edge.
    void OpenPropertyDialog(const std::function<KVRPropertyDialog*()>& make, KVRSceneDataTreeWidget* pTree,
                            bool bCancelBySignature);
    // While a download dialog is open, every pick and drawing goes to a fresh dispatcher that
    // knows it.
    void RouteToDownloadDialog();
    // A dispatcher wired to the window and the tree, placed beside the window.
    KVROperateFunction* NewOperateFunction();

    EKFeature* m_pHighLightFeature;
    QWidget* m_pCentralWidget;
    QVBoxLayout* m_pMainLayout;
    QHBoxLayout* m_pBodyLayout;
    QSplitter* m_pSplitter;
    KVRRenderWidget* m_pRenderWidget;
    KVRRibbonControlWidget* m_pRibbonControlWidget;
    KVRLeftControlWidget* m_pLeftControlWidget;
    KVREngine* m_pEngine;
    KVRStartDialog* m_pStartDialog;
    KVRPropertyDialog* m_pPropertyDialog;
    KVROperateInformationDialog* m_pOperateInformationDialog;
    KVRDataDownLoadDialog* m_pDataDownLoadDialog;
    KVRBubbleWebView* m_pBubbleWebView;
    KVRGlobeContextMenu m_globeContextMenu;
    KVROperateFunction* m_pOperateFunction;
    EKGeoPolygon3D* m_pTrackPolygon;
    EKGeoPolyline3D* m_pTrackPolyline;
    bool m_bRemoveRightActions;
    KVRSceneDataTreeWidget* m_pSceneDataTreeWidget;
    QString m_strVideoCardTips;
    QString m_strOSTips;
    KVROptionsConfigTool* m_pOptionsConfigTool;
    KVRLoginTool* m_pLoginTool;
    KVRUpdateTool* m_pUpdateTool;
    KVRRememberedLogin* m_pRememberedLogin;
    KVRStatisticsServiceTool* m_pStatisticsServiceTool;
    KVROperationCodeTable m_operationCodeTable;
};

} // namespace KVR
