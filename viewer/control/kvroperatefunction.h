#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

#include "control/kvroperatedialogtype.h"
#include "ekpoint.h"

namespace EKC {
class EKFeature;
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

// Runs one analysis operation: opens its guide panel and carries on after each pick or drawing
// the main window hands it.
class KVROperateFunction : public QObject
{
    Q_OBJECT

public:
    explicit KVROperateFunction(QObject* parent = nullptr);

    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    KVREngine* GetEngine() const { return m_pEngine; }
    // Where the guide panel opens, in the coordinates of the parent window's parent.
    void SetDialogPosition(int x, int y) { m_dialogPosition = QPoint(x, y); }
    QPoint GetDialogPosition() const { return m_dialogPosition; }
    // The shapes the user drew last; not owned.
    void SetTrackPolygon(EKC::EKGeoPolygon3D* pPolygon) { m_pTrackPolygon = pPolygon; }
    EKC::EKGeoPolygon3D* GetTrackPolygon() const { return m_pTrackPolygon; }
    void SetTrackPolyline(EKC::EKGeoPolyline3D* pPolyline) { m_pTrackPolyline = pPolyline; }
    EKC::EKGeoPolyline3D* GetTrackPolyline() const { return m_pTrackPolyline; }
    // The open download dialog that drawn areas go to; not owned.
    void SetDataDownLoadDialog(KVRDataDownLoadDialog* pDialog) { m_pDataDownLoadDialog = pDialog; }
    KVRDataDownLoadDialog* GetDataDownLoadDialog() const { return m_pDataDownLoadDialog; }
    KVROperateDialogType GetOperateType() const { return m_type; }

    // The guide panel of the running operation, a child of the dispatcher's parent window; null
    // before one opened and after its keeper deleted it.
    KVROperateInformationDialog* m_pOperateInformationDialog = nullptr;

public slots:
    // Opens the guide panel of the operation at the dialog position.
    void SlotShowOperateDialog(KVROperateDialogType typ);
    // A pick in the 3D view.
    void SlotSelectObject(EKPoint2i pntTmp);
    // A rectangle or a polygon (or line) was drawn; the area goes to the download dialog.
    void SlotDrawRectObject(EKPoint2i pntTmp);
    void SlotDrawPolygonObject(EKPoint2i pntTmp);

signals:
    void SignalSetGUIEnabled(bool bEnabled);
    void SignalDisHighlightSelectFeature();
    void SignalAddBufferDataToNode(QString strNodename, EKFeature* pFeature);
    void SignalAddModelMarkerToTree(EKC::EKPoint3d pntMarker, bool bAltitudeMode);
    void SignalAddeRectangleToTree(EKC::EKGeoPolygon3D* pPolygon);
    void SignalClearDrawPolygon();
    void SignalDisSetSelectedFeature(bool bDisconnect);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

private:
    void HandAreaToDownloadDialog();

    KVREngine* m_pEngine = nullptr;
    QPoint m_dialogPosition;
    EKC::EKGeoPolygon3D* m_pTrackPolygon = nullptr;
    EKC::EKGeoPolyline3D* m_pTrackPolyline = nullptr;
    KVRDataDownLoadDialog* m_pDataDownLoadDialog = nullptr;
    KVROperateDialogType m_type = OperateSelectObject;
};

} // namespace KVR
