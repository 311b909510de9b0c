#pragma once

#include "ekpoint.h"

#include <QString>
#include <QWidget>

class QButtonGroup;
class QListWidget;
class QPushButton;

namespace EKC {
class EKFeature;
}

namespace KVR {

// Connected by signature with the engine types unqualified.
using EKC::EKFeature;
using EKC::EKPoint2i;
using EKC::EKPoint3d;

class KVREngine;
class KVREnteredLineEdit;
class KVRRoutePlanningItemWidget;
class KVRTDTServiceTool;

// The route planning tab of the search panel: a start and an end picked on the globe or set
// from its context menu, a route style, the Tianditu drive route as a summary row and step rows
// with their lines in the scene's memory layer, reset and export.
class KVRRoutePlanningWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KVRRoutePlanningWidget(QWidget* parent = nullptr);

    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    // Listens to the 3D view's clicks while a point is picked.
    void SetRenderWidget(QObject* pRenderWidget);
    // The style buttons, both point buttons and the reset button.
    void SetControlsEnabled(bool bEnabled);
    // Removes each row's feature from the memory layer and the rows from the list.
    void ClearRouteRows();

signals:
    // The receiver owns the feature.
    void SignalAddFeatureToMyPlace(EKFeature* pFeature);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

public slots:
    void SlotSelectStartPoint();
    void SlotSelectEndPoint();
    void SlotGetScreenPoint(EKPoint2i point);
    void SlotRoutePlanning();
    void SlotChangePlanningStyle(int nPlanningStyle);
    void SlotExportPlanningResult();
    void SlotReset();
    void SlotSetStartPoint(EKPoint3d point);
    void CreateStartPointFeature(QString strText, EKPoint3d point);
    void SlotSetEndPoint(EKPoint3d point);
    void CreateEndPointFeature(QString strText, EKPoint3d point);

private:
    void InitUI();
    // The marker at the position, made and added to the memory layer on first use.
    void PlacePointMarker(EKFeature*& pFeature, const QString& strIcon, const EKPoint3d& point);
    void RemovePointMarker(EKFeature*& pFeature);
    void BeginPick(QPushButton* pButton, int nPointKind);
    // Both points set and no pick pending.
    bool IsRouteReady() const;
    void PlanIfReady();
    void AddRow(KVRRoutePlanningItemWidget* pRow, int nTextLength, int nIndex);

    KVREngine* m_pEngine = nullptr;
    QObject* m_pRenderWidget = nullptr;
    EKFeature* m_pStartPointFeature = nullptr;
    EKFeature* m_pEndPointFeature = nullptr;
    KVRTDTServiceTool* m_pRouteTool;
    int m_nPlanningStyle = 0;
    QButtonGroup* m_pStyleGroup = nullptr;
    QPushButton* m_pFastestButton = nullptr;
    QPushButton* m_pShortestButton = nullptr;
    QPushButton* m_pNoHighwayButton = nullptr;
    QPushButton* m_pWalkButton = nullptr;
    QPushButton* m_pResetButton = nullptr;
    QPushButton* m_pExportButton = nullptr;
    KVREnteredLineEdit* m_pStartPointEdit = nullptr;
    KVREnteredLineEdit* m_pEndPointEdit = nullptr;
    QPushButton* m_pStartPointButton = nullptr;
    QPushButton* m_pEndPointButton = nullptr;
    QListWidget* m_pResultList = nullptr;
    bool m_bHudToolBarVisible = false;
};

} // namespace KVR
