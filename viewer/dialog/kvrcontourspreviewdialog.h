#pragma once

#include <QDialog>
#include <QString>

namespace EKC {
class EKGeometry;
} // namespace EKC

namespace KVR {

class KVREngine;

// Contours of the terrain inside a drawn rectangle or a picked polygon.
class KVRContoursPreviewDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KVRContoursPreviewDialog(QWidget* parent);

    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    KVREngine* GetEngine() const { return m_pEngine; }
    // Not owned.
    void SetGeometry(EKC::EKGeometry* pGeometry) { m_pGeometry = pGeometry; }
    EKC::EKGeometry* GetGeometry() const { return m_pGeometry; }
signals:
    void SignalSetGUIEnabled(bool bEnabled);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

private:
    KVREngine* m_pEngine = nullptr;
    EKC::EKGeometry* m_pGeometry = nullptr;
};

} // namespace KVR
