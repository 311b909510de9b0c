#pragma once

#include <QDialog>
#include <QString>

namespace EKC {
class EKGeoPolyline3D;
} // namespace EKC

namespace KVR {

class KVREngine;

// The ground's profile along a line the user drew or picked.
class KVRProfileAnalysisDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KVRProfileAnalysisDialog(QWidget* parent);

    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    KVREngine* GetEngine() const { return m_pEngine; }
    // Not owned.
    void SetPolyline(EKC::EKGeoPolyline3D* pPolyline) { m_pPolyline = pPolyline; }
    EKC::EKGeoPolyline3D* GetPolyline() const { return m_pPolyline; }
signals:
    void SignalSetGUIEnabled(bool bEnabled);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

private:
    KVREngine* m_pEngine = nullptr;
    EKC::EKGeoPolyline3D* m_pPolyline = nullptr;
};

} // namespace KVR
