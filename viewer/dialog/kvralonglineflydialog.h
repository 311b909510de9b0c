#pragma once

#include <QDialog>

#include <memory>

namespace EKC {
class EKGeoPolyline3D;
} // namespace EKC

class QLabel;
class QPushButton;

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

    // The row for choosing a line in the scene: its prompt, its button, the caption of the
    // chosen line and the chosen line's name. Hidden when the line was just drawn.
    QLabel* GetChooseLinePrompt() const { return m_pChooseLinePrompt; }
    QPushButton* GetChooseLineButton() const { return m_pChooseLineButton; }
    QLabel* GetChosenLineCaption() const { return m_pChosenLineCaption; }
    QLabel* GetChosenLineName() const { return m_pChosenLineName; }

signals:
    void SignalSetGUIEnabled(bool bEnabled);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    KVREngine* m_pEngine = nullptr;
    std::unique_ptr<EKC::EKGeoPolyline3D> m_pLine;
    QLabel* m_pChooseLinePrompt;
    QPushButton* m_pChooseLineButton;
    QLabel* m_pChosenLineCaption;
    QLabel* m_pChosenLineName;
};

} // namespace KVR
