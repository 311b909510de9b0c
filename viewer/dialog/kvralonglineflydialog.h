#pragma once

#include <QDialog>

#include <memory>

namespace EKC {
class EKGeoPolyline3D;
class EKSphereCamera;
} // namespace EKC

class QLabel;
class QLineEdit;
class QPushButton;

namespace KVR {

class KVREngine;

// Flies the camera along a line at a speed, turning speed and height the user sets; start,
// pause or continue, and end the flight, or save the line as KML. Deleted on close.
class KVRAlongLineFlyDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KVRAlongLineFlyDialog(QWidget* parent);
    ~KVRAlongLineFlyDialog() override;

    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    KVREngine* GetEngine() const { return m_pEngine; }
    // Takes the line over (a copy the caller made for the dialog), shows its name and fills the
    // suggested values.
    void SetFlyLine(EKC::EKGeoPolyline3D* pLine);
    const EKC::EKGeoPolyline3D* GetFlyLine() const { return m_pLine.get(); }

    // The row for choosing a line in the scene: its prompt, its button, the caption of the
    // chosen line and the chosen line's name. Hidden when the line was just drawn.
    QLabel* GetChooseLinePrompt() const { return m_pChooseLinePrompt; }
    QPushButton* GetChooseLineButton() const { return m_pChooseLineButton; }
    QLabel* GetChosenLineCaption() const { return m_pChosenLineCaption; }
    QLabel* GetChosenLineName() const { return m_pChosenLineName; }

    QLineEdit* GetSpeedEdit() const { return m_pSpeedEdit; }
    QLineEdit* GetRotateSpeedEdit() const { return m_pRotateSpeedEdit; }
    QLineEdit* GetHeightEdit() const { return m_pHeightEdit; }
    QPushButton* GetSuggestButton() const { return m_pSuggestButton; }
    QPushButton* GetStartButton() const { return m_pStartButton; }
    QPushButton* GetPauseButton() const { return m_pPauseButton; }
    QPushButton* GetStopButton() const { return m_pStopButton; }
    QPushButton* GetSaveAsButton() const { return m_pSaveAsButton; }

public slots:
    void reject() override;

signals:
    void SignalSetGUIEnabled(bool bEnabled);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void SlotSuggest();
    void SlotSelectLine();
    void SlotStartFlying();
    void SlotPauseContinue();
    void SlotStopFlying();
    void SlotSavaAs();

private:
    EKC::EKSphereCamera* Camera() const;
    // Edits and start for idle, pause and stop for a flight.
    void SetFlying(bool bFlying);
    // Clears the selection and the tracked line, ends the operation and accepts.
    void Finish();

    KVREngine* m_pEngine = nullptr;
    std::unique_ptr<EKC::EKGeoPolyline3D> m_pLine;
    bool m_bMoving = false;
    bool m_bFinished = false;
    QLineEdit* m_pSpeedEdit;
    QLineEdit* m_pRotateSpeedEdit;
    QLineEdit* m_pHeightEdit;
    QLabel* m_pChooseLinePrompt;
    QPushButton* m_pChooseLineButton;
    QLabel* m_pChosenLineCaption;
    QLabel* m_pChosenLineName;
    QPushButton* m_pSaveAsButton;
    QPushButton* m_pSuggestButton;
    QPushButton* m_pStartButton;
    QPushButton* m_pPauseButton;
    QPushButton* m_pStopButton;
};

} // namespace KVR
