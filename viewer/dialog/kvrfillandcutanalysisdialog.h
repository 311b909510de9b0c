#pragma once

#include <QDialog>
#include <QString>

namespace EKC {
class EKGeoPolygon3D;
} // namespace EKC

namespace KVR {

class KVREngine;

// Cut and fill volumes of the ground inside a polygon against a base height.
class KVRFillAndCutAnalysisDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KVRFillAndCutAnalysisDialog(QWidget* parent);

    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    KVREngine* GetEngine() const { return m_pEngine; }
    // Not owned.
    void SetPolygon(EKC::EKGeoPolygon3D* pPolygon) { m_pPolygon = pPolygon; }
    EKC::EKGeoPolygon3D* GetPolygon() const { return m_pPolygon; }
signals:
    void SignalSetGUIEnabled(bool bEnabled);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

private:
    KVREngine* m_pEngine = nullptr;
    EKC::EKGeoPolygon3D* m_pPolygon = nullptr;
};

} // namespace KVR
