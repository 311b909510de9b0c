#pragma once

#include "dialog/kvrbasedialog.h"
#include "dialog/kvrpolylinedatasource.h"

#include "ekgeopolyline3d.h"

class QLabel;

namespace KVR {

class KVREngine;
class KVRRenderWidget;

// The choice of a road centre line in the 3D view, picked or drawn, for chainage numbering.
class KVRTargetPolylineSettingDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    explicit KVRTargetPolylineSettingDialog(QWidget* parent = nullptr);

    // Neither is owned.
    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    KVREngine* GetEngine() const { return m_pEngine; }
    void SetRenderWidget(KVRRenderWidget* pRenderWidget) { m_pRenderWidget = pRenderWidget; }
    KVRRenderWidget* GetRenderWidget() const { return m_pRenderWidget; }
    // For a line taken from the scene the user is asked to select or draw it.
    void SetPolylineDataSource(int nSource);
    int GetPolylineDataSource() const { return m_nSource; }
    QString GetPromptText() const;

    // Gives the interface back.
    bool BeforeClose() override;

signals:
    void SignalSelectedPolylineResult(EKC::EKGeoPolyline3D* pGeoPolyline, KVR::PolylineDataSource euPolylineDataSource);
    void SignalGUIEnabled(bool bEnabled);

private:
    KVREngine* m_pEngine = nullptr;
    KVRRenderWidget* m_pRenderWidget = nullptr;
    int m_nSource = -1;
    QLabel* m_pPrompt = nullptr;
};

} // namespace KVR
