#pragma once

#include <QDialog>

#include <memory>

namespace EKC {
class EKGeoPolyline3D;
} // namespace EKC

namespace KVR {

class KVREngine;

// Flies the camera along a line the user picked in the scene tree.
class KVRAlongLineFlyDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KVRAlongLineFlyDialog(QWidget* parent);
    ~KVRAlongLineFlyDialog() override;

    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    KVREngine* GetEngine() const { return m_pEngine; }
    // Takes the line over (a copy the caller made for the dialog).
    void SetFlyLine(EKC::EKGeoPolyline3D* pLine);
    const EKC::EKGeoPolyline3D* GetFlyLine() const { return m_pLine.get(); }

signals:
    void SignalSetGUIEnabled(bool bEnabled);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    KVREngine* m_pEngine = nullptr;
    std::unique_ptr<EKC::EKGeoPolyline3D> m_pLine;
};

} // namespace KVR
