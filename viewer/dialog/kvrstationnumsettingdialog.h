#pragma once

#include "dialog/kvrbasedialog.h"
#include "dialog/kvrpolylinedatasource.h"

namespace EKC {
class EKGeoPolyline3D;
}

namespace KVR {

class KVREngine;

// Chainage numbering along a chosen road centre line.
class KVRStationNumSettingDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    explicit KVRStationNumSettingDialog(QWidget* parent = nullptr);

    // Neither the engine nor the line is owned.
    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    KVREngine* GetEngine() const { return m_pEngine; }
    void SetPolyline(EKC::EKGeoPolyline3D* pPolyline, PolylineDataSource euSource);
    EKC::EKGeoPolyline3D* GetPolyline() const { return m_pPolyline; }
    PolylineDataSource GetPolylineDataSource() const { return m_euSource; }

    bool BeforeClose() override { return true; }

private:
    KVREngine* m_pEngine = nullptr;
    EKC::EKGeoPolyline3D* m_pPolyline = nullptr;
    PolylineDataSource m_euSource = PolylineFromScene;
};

} // namespace KVR
