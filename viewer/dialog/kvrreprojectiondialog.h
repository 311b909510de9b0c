#pragma once

#include "dialog/kvrbasedialog.h"

#include <QString>

class QTimer;

namespace KVR {

class KVREnteredLineEdit;
class KVRProgressBar;
class KVRPushButton;
class KVRReprojectionThread;
class KVRTextEdit;

// Writes a copy of a raster or vector file in another coordinate system; the conversion runs
// on a worker thread whose progress a 100 ms timer shows.
class KVRReprojectionDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    explicit KVRReprojectionDialog(QWidget* parent);
    // A conversion still going is stopped and waited for.
    ~KVRReprojectionDialog() override;

    bool BeforeClose() override;

    KVREnteredLineEdit* GetInputPathEdit() const { return m_pInputPathEdit; }
    KVRTextEdit* GetSourceProjectionText() const { return m_pSourceProjectionText; }
    KVREnteredLineEdit* GetOutputPathEdit() const { return m_pOutputPathEdit; }
    KVRTextEdit* GetTargetProjectionText() const { return m_pTargetProjectionText; }
    KVRProgressBar* GetProgressBar() const { return m_pProgressBar; }
    KVRPushButton* GetStartButton() const { return m_pStartButton; }
    KVRPushButton* GetCancelButton() const { return m_pCancelButton; }
    KVRReprojectionThread* GetWorker() const { return m_pWorker; }

public slots:
    void SlotChooseInputFile();
    void SlotChooseOutputFile();
    void SlotChooseTargetProjection();
    void SlotStartReprojection();
    void SlotCancel();
    void SlotTimerUpdate();
    void SlotReprojectionResult(bool bResult);

private:
    // Asks a running worker to stop and waits for it.
    void StopWorker();

    KVRReprojectionThread* m_pWorker = nullptr;
    QTimer* m_pTimer = nullptr;
    QString m_strInputSuffix;

    KVREnteredLineEdit* m_pInputPathEdit = nullptr;
    KVRPushButton* m_pInputButton = nullptr;
    KVRTextEdit* m_pSourceProjectionText = nullptr;
    KVREnteredLineEdit* m_pOutputPathEdit = nullptr;
    KVRPushButton* m_pOutputButton = nullptr;
    KVRPushButton* m_pTargetButton = nullptr;
    KVRTextEdit* m_pTargetProjectionText = nullptr;
    KVRProgressBar* m_pProgressBar = nullptr;
    KVRPushButton* m_pStartButton = nullptr;
    KVRPushButton* m_pCancelButton = nullptr;
};

} // namespace KVR
