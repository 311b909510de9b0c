#pragma once

#include "dialog/kvrbasedialog.h"
#include "dialog/kvrpolylinedatasource.h"

#include "ekgeopolyline3d.h"
#include "ekpoint.h"

#include <QMetaObject>

namespace KVR {

class KVREngine;
class KVRMainWindow;
class KVRPushButton;
class KVRRenderWidget;
class KVRTextEdit;

// The choice of a road centre line in the 3D view, picked or drawn, for chainage numbering.
// While open it takes the render widget's pick and drawing signals from the main window.
class KVRTargetPolylineSettingDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    explicit KVRTargetPolylineSettingDialog(QWidget* parent = nullptr);

    // Neither is owned.
    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    KVREngine* GetEngine() const { return m_pEngine; }
    // The main window (the parent) stops handling the render widget's picks and drawings.
    void SetRenderWidget(KVRRenderWidget* pRenderWidget);
    KVRRenderWidget* GetRenderWidget() const { return m_pRenderWidget; }
    // For a line taken from the scene the user is asked to select or draw it.
    void SetPolylineDataSource(int nSource);
    int GetPolylineDataSource() const { return m_nSource; }
    QString GetPromptText() const;

    KVRPushButton* GetPickButton() const { return m_pPickButton; }
    KVRPushButton* GetDrawButton() const { return m_pDrawButton; }

    // Gives the interface and the main window's render-widget handling back.
    bool BeforeClose() override;

signals:
    void SignalSelectedPolylineResult(EKC::EKGeoPolyline3D* pGeoPolyline, KVR::PolylineDataSource euPolylineDataSource);
    void SignalGUIEnabled(bool bEnabled);

private slots:
    void SlotDrawPolyline();
    void SlotPickPolyline();
    void SlotPolylineDrawn(EKC::EKGeoPolyline3D* pPolyline);
    void SlotObjectPicked(EKC::EKPoint2i pntTmp);

private:
    void SetAction(int nAction);
    int GetAction() const;

    KVREngine* m_pEngine = nullptr;
    KVRRenderWidget* m_pRenderWidget = nullptr;
    KVRMainWindow* m_pMainWindow = nullptr;
    QWidget* m_pParent = nullptr;
    int m_nSource = -1;
    KVRTextEdit* m_pTextEdit;
    KVRPushButton* m_pPickButton;
    KVRPushButton* m_pDrawButton;
    QMetaObject::Connection m_drawnConnection;
    QMetaObject::Connection m_pickConnection;
};

} // namespace KVR
