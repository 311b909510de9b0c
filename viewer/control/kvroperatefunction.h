#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

#include "control/kvroperatedialogtype.h"
#include "ekpoint.h"

class QDialog;
class QWidget;

namespace EKC {
class EKFeature;
class EKGeometry;
class EKGeoPolygon3D;
class EKGeoPolyline3D;
} // namespace EKC

namespace KVR {

// Connected by signature with the engine types as written here.
using EKC::EKFeature;
using EKC::EKPoint2i;

class KVRDataDownLoadDialog;
class KVREngine;
class KVROperateInformationDialog;

// Runs one analysis operation: opens its guide panel, and after each pick or drawing the main
// window hands it, opens the dialog of the engine's analysis mode with that geometry.
class KVROperateFunction : public QObject
{
    Q_OBJECT

public:
    // parent: the main window (or null); every dialog opened here becomes its child.
    explicit KVROperateFunction(QObject* parent = nullptr);

    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    KVREngine* GetEngine() const { return m_pEngine; }
    // Where the guide panel and the dialogs open.
    void SetDialogPosition(int x, int y) { m_dialogPosition = QPoint(x, y); }
    QPoint GetDialogPosition() const { return m_dialogPosition; }
    // The shapes the user tracked last; not owned, forgotten after each result.
    void SetDrawPolygon(EKC::EKGeoPolygon3D* pPolygon) { m_pTrackPolygon = pPolygon; }
    void SetTrackPolygon(EKC::EKGeoPolygon3D* pPolygon) { SetDrawPolygon(pPolygon); }
    EKC::EKGeoPolygon3D* GetTrackPolygon() const { return m_pTrackPolygon; }
    void SetDrawPolyline(EKC::EKGeoPolyline3D* pPolyline) { m_pTrackPolyline = pPolyline; }
    void SetTrackPolyline(EKC::EKGeoPolyline3D* pPolyline) { SetDrawPolyline(pPolyline); }
    EKC::EKGeoPolyline3D* GetTrackPolyline() const { return m_pTrackPolyline; }
    // The open download dialog that download ranges go to; not owned.
    void SetDataDownLoadDialog(KVRDataDownLoadDialog* pDialog) { m_pDataDownLoadDialog = pDialog; }
    KVRDataDownLoadDialog* GetDataDownLoadDialog() const { return m_pDataDownLoadDialog; }
    KVROperateDialogType GetOperateType() const { return m_type; }
    // Where the last placemark click landed.
    EKC::EKPoint3d GetMarkerPoint() const { return m_markerPoint; }

    // The guide panel of the running operation, a child of the parent window; null before one
    // opened and after its keeper disposed of it.
    KVROperateInformationDialog* m_pOperateInformationDialog = nullptr;

public slots:
    // Opens the guide panel of the operation at the dialog position.
    void SlotShowOperateDialog(KVROperateDialogType typ);
    // A pick in the 3D view, or a placemark click in operation state 1.
    void SlotSelectObject(EKPoint2i pntTmp);
    // A tracked rectangle.
    void SlotDrawRectObject(EKPoint2i pntTmp);
    // A tracked line or polygon (a double click).
    void SlotDrawPolygonObject(EKPoint2i pntTmp);

signals:
    void SignalSetGUIEnabled(bool bEnabled);
    void SignalDisHighlightSelectFeature();
    void SignalAddBufferDataToNode(QString strNodename, EKFeature* pFeature);
    void SignalAddModelMarkerToTree(EKC::EKPoint3d pntMarker, bool bAltitudeMode);
    void SignalAddeRectangleToTree(EKC::EKGeoPolygon3D* pGeoPolygon);
    void SignalClearDrawPolygon();
    void SignalDisSetSelectedFeature(bool bDisconnect);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

private:
    void FillPanel(KVROperateDialogType typ);
    // The picked geometry for the analysis mode; false when the operation stops here.
    bool HandPickedGeometry(int nMode, EKC::EKGeometry* pGeometry);
    void PlaceMarker(const EKPoint2i& pntScreen);
    // Elevation points of an area; false, after telling the user, when the scene has no terrain.
    bool OpenAltitudePoints(EKC::EKGeometry* pArea);

    // Creates a dialog of the operation with the parent window, relays its signals and gives
    // it the engine.
    template <class Dialog>
    Dialog* CreateDialog();
    // Disables the interface and shows the dialog at the dialog position.
    void ShowDialog(QDialog* pDialog, bool bDrawerFlags = true);
    // The dialog lives as long as its own copy of the geometry.
    static EKC::EKGeoPolygon3D* CopyForDialog(const EKC::EKGeometry* pPolygon, QDialog* pDialog);

    // Hides the panel (a dialog takes over) or closes it (ending the operation).
    void AcceptPanel();
    void ClosePanel();
    void Refuse(const QString& strText);
    void SetAction(int nAction);
    int GetAction() const;
    void ClearRenderSelection();

    KVREngine* m_pEngine = nullptr;
    QWidget* m_pParentWidget = nullptr;
    QPoint m_dialogPosition;
    EKC::EKGeoPolygon3D* m_pTrackPolygon = nullptr;
    EKC::EKGeoPolyline3D* m_pTrackPolyline = nullptr;
    KVRDataDownLoadDialog* m_pDataDownLoadDialog = nullptr;
    EKC::EKPoint3d m_markerPoint;
    const bool m_bAltitudeMode = false;
    KVROperateDialogType m_type = OperateSelectObject;
};

} // namespace KVR
