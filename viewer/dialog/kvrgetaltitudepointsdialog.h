#pragma once

#include <QDialog>
#include <QString>

namespace EKC {
class EKGeometry;
} // namespace EKC

namespace KVR {

class KVREngine;

// Elevation points sampled inside a drawn rectangle or a picked polygon.
class KVRGetAltitudePointsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KVRGetAltitudePointsDialog(QWidget* parent);

    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    KVREngine* GetEngine() const { return m_pEngine; }
    // Not owned.
    void SetGeometry(EKC::EKGeometry* pGeometry) { m_pGeometry = pGeometry; }
    EKC::EKGeometry* GetGeometry() const { return m_pGeometry; }
    // False when the scene holds no terrain to sample.
    bool HasTerrain() const;

signals:
    void SignalSetGUIEnabled(bool bEnabled);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

private:
    KVREngine* m_pEngine = nullptr;
    EKC::EKGeometry* m_pGeometry = nullptr;
};

} // namespace KVR
