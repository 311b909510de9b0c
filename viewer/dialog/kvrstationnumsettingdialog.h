#pragma once

#include "dialog/kvrbasedialog.h"
#include "dialog/kvrpolylinedatasource.h"

class QComboBox;

namespace EKC {
class EKGeoPolyline3D;
}

namespace KVR {

class KVREngine;
class KVREnteredLineEdit;

// Chainage numbering along a chosen road centre line: method, prefix and interval, written by
// the chainage tool as KML markers or a CSV table.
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

    // A drawn line's track is cleared from the scene; a selected feature stays.
    bool BeforeClose() override;

public slots:
    // Refills the intervals and the prefix for the chosen method.
    void SlotMethodChanged();
    // Asks for the output file, replaces it through the chainage tool and reports the outcome.
    void SlotGenerate();

private:
    KVREngine* m_pEngine = nullptr;
    EKC::EKGeoPolyline3D* m_pPolyline = nullptr;
    PolylineDataSource m_euSource = PolylineFromScene;
    QComboBox* m_pMethodBox;
    KVREnteredLineEdit* m_pPrefixEdit;
    QComboBox* m_pIntervalBox;
};

} // namespace KVR
