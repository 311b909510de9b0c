#pragma once

#include <QDialog>
#include <QString>

#include "ekpoint.h"

namespace EKC {
class EKFeature;
class EKGeoPolygon3D;
} // namespace EKC

class QCheckBox;
class QDoubleSpinBox;
class QLineEdit;
class QSlider;
class QTimer;

namespace KVR {

class KVREngine;

// Simulates water rising over the ground inside a polygon: a water surface in the scene raised
// every 100 ms, with the flooded area after each step.
class KVRFloodAnalysisDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KVRFloodAnalysisDialog(QWidget* parent);
    ~KVRFloodAnalysisDialog() override;

    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    KVREngine* GetEngine() const { return m_pEngine; }
    // Not owned. Prepares the flood analysis and places the water at the lowest ground.
    void SetPolygon(EKC::EKGeoPolygon3D* pPolygon);
    EKC::EKGeoPolygon3D* GetPolygon() const { return m_pPolygon; }

    double GetWaterLevel() const { return m_dWaterLevel; }
    // Owned by the scene's memory layer; null before the water is placed and after closing.
    EKC::EKFeature* GetWaterFeature() const { return m_pWaterFeature; }
    QTimer* GetTimer() const { return m_pTimer; }
    QSlider* GetSlider() const { return m_pSlider; }
    QDoubleSpinBox* GetRiseBox() const { return m_pRiseBox; }
    QLineEdit* GetFrequencyEdit() const { return m_pFrequencyEdit; }
    QCheckBox* GetLoopBox() const { return m_pLoopBox; }
    QCheckBox* GetExtrudeBox() const { return m_pExtrudeBox; }

public slots:
    void SlotDoPlay();
    void SlotStop();
    void SlotReplay();
    void SlotSuggest();
    void SlotExtrudeValueChanged(int checkstate);
    void SlotUpDownPerValueChanged(double val);
    // One tick: raises the water by the rise and updates the flooded area.
    void SlotUpDateWater();

signals:
    void SignalSetGUIEnabled(bool bEnabled);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void PlaceWater();
    void SetSliderRange();
    void ShowWaterLevel();
    void SetWaterAltitude(double altitude);
    void Finish();

    KVREngine* m_pEngine = nullptr;
    EKC::EKGeoPolygon3D* m_pPolygon = nullptr;
    EKC::EKFeature* m_pWaterFeature = nullptr;
    EKC::EKPoint3d m_lowest;
    EKC::EKPoint3d m_highest;
    double m_dWaterLevel = 0.0;
    double m_dFloodedArea = 0.0;
    double m_dRegionArea = 0.0;
    bool m_bFirstRun = true;
    bool m_bRunning = false;
    bool m_bFinished = false;

    QTimer* m_pTimer;
    QLineEdit* m_pHighestEdit;
    QLineEdit* m_pLowestEdit;
    QLineEdit* m_pRegionAreaEdit;
    QLineEdit* m_pFloodedAreaEdit;
    QLineEdit* m_pFrequencyEdit;
    QDoubleSpinBox* m_pRiseBox;
    QSlider* m_pSlider;
    QCheckBox* m_pLoopBox;
    QCheckBox* m_pExtrudeBox;
    QLineEdit* m_pWaterHeightEdit;
};

} // namespace KVR
