#pragma once

#include "dialog/kvrpolylinedatasource.h"
#include "widget/kvrribbontabwidget.h"

namespace EKC {
class EKGeoPolyline3D;
}

namespace KVR {

class KVREngine;
class KVRRenderWidget;
class KVRRibbonButton;
class KVRSceneDataTreeWidget;

// The ribbon's Tools tab: launches the image, terrain, photo, conversion, geocoding and road
// engineering tools, hands them the engine and sends their results to the scene data tree.
// Every click opens a new dialog that the tab does not keep; clicks are ignored until the
// engine is set.
class KVRDataProccessTabWidget : public KVRRibbonTabWidget
{
    Q_OBJECT

public:
    // The main window parents the dialogs that outlive a click on this tab.
    explicit KVRDataProccessTabWidget(QWidget* pMainWindow);

    // None is owned.
    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    void SetSceneDataTreeWidget(KVRSceneDataTreeWidget* pTree) { m_pSceneDataTree = pTree; }
    void SetRenderWidget(KVRRenderWidget* pRenderWidget) { m_pRenderWidget = pRenderWidget; }

    // Asks for the road centre line of the chainage; the 3D view's menu calls it too.
    void ShowTargetPolylineDialog();
    // The chosen line goes to a new chainage settings dialog.
    void OnPolylineSelected(EKC::EKGeoPolyline3D* pPolyline, PolylineDataSource euSource);
    void ShowHintCADDataDialog();
    // 0 merge images, 1 merge terrains, 2 batch image import, 3 batch terrain import; modal.
    void ShowDataProcessDialog(int nProcessType);
    // The geocoding, coordinate offset or reprojection dialog of the button, with the help page
    // of its tool.
    void OpenToolDialog(KVRRibbonButton* pButton);

signals:
    void SignalSetGUIEnabled(bool bEnabled);

public slots:
    void SlotShowExcelExchangeKMLDialog();
    // The process type follows the text of the sending ribbon button.
    void SlotShowImageProcessDialog();
    void SlotShowPictureToTrackDialog();
    void SlotShowPointsDialog();
    void SlotShowPicToGPSTracksDialog();
    void SlotShowContoursGenerateDialog();
    void SlotGetPicGPSInfo();
    void SlotShowWriteGPSInfoToPic();

private:
    void CreateGroups();
    // Remembers a tool-dialog button by its tool identifier (and text, for the two geocoders).
    void KeepToolButton(KVRRibbonButton* pButton);
    template <typename Dialog>
    void RelayRecords(Dialog* pDialog);
    // Nothing while no tree is set.
    template <typename Dialog, typename Signal, typename Slot>
    void ConnectToTree(Dialog* pDialog, Signal signal, Slot slot);
    // A new modeless photo tool on the engine; null while there is no engine.
    template <typename Dialog>
    Dialog* OpenPhotoTool();

    QWidget* m_pMainWindow;
    KVREngine* m_pEngine = nullptr;
    KVRSceneDataTreeWidget* m_pSceneDataTree = nullptr;
    KVRRenderWidget* m_pRenderWidget = nullptr;
    KVRRibbonButton* m_pGeocodeButton = nullptr;
    KVRRibbonButton* m_pRegeocodeButton = nullptr;
    KVRRibbonButton* m_pCorrectCoordinateButton = nullptr;
    KVRRibbonButton* m_pReprojectionButton = nullptr;
};

} // namespace KVR
