#pragma once

#include <QDialog>
#include <QStringList>

#include "eklayer.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTextEdit;
class QTimer;

namespace KVR {

class KVREngine;
class KVRSetContoursLinesSmoothThread;
class KVRUpDateProgressBarThread;

// Contours generated from an elevation file, handed to the scene as files or as a ready layer.
// Generation and smoothing run on worker threads; closing waits for them, so none outlives it.
class KVRContourGenerateDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KVRContourGenerateDialog(QWidget* parent = nullptr);
    ~KVRContourGenerateDialog() override;

    // Not owned.
    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    KVREngine* GetEngine() const { return m_pEngine; }

    QTextEdit* GetGuideEdit() const { return m_pGuideEdit; }
    QLineEdit* GetDemPathEdit() const { return m_pDemPathEdit; }
    QLineEdit* GetOutPathEdit() const { return m_pOutPathEdit; }
    QPushButton* GetOpenButton() const { return m_pOpenButton; }
    QPushButton* GetSaveButton() const { return m_pSaveButton; }
    QLineEdit* GetIntervalEdit() const { return m_pIntervalEdit; }
    QPushButton* GetStartButton() const { return m_pStartButton; }
    QProgressBar* GetProgressBar() const { return m_pProgressBar; }
    QCheckBox* GetSmoothBox() const { return m_pSmoothBox; }
    KVRUpDateProgressBarThread* GetGenerateThread() const { return m_pGenerateThread; }
    KVRSetContoursLinesSmoothThread* GetSmoothThread() const { return m_pSmoothThread; }
    // The output opened for smoothing, owned by the scene; null otherwise.
    EKC::EKLayer* GetResultLayer() const { return m_pResultLayer; }

signals:
    void SignalAddGenerateLayerToTree(QStringList strLayerPath);
    void SignalAddGenerateLayerToTree(EKC::EKLayer* pLayer);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

public slots:
    void SlotBeginGenerate();
    void SlotOpenData();
    void SlotSaveData();
    void SlotGenerateFinished();
    void SlotUpDateProgressBar();
    void SlotSetContoursLinesSmoothFinished();
    void SlotSetContoursLinesSmoothProcess(float fProcess);
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Whether the dialog may close; waits for a thread the user agreed to abandon.
    bool ConfirmClose();
    // "继续退出" (true) or "取 消" on a box with that text.
    static bool AskLeave(const QString& strText);
    // ", " of every "LAYER" value becomes "_"; the output is saved and taken out of the scene.
    void RepairLayerAttribute(const QString& strPath);
    // Shows the result layer and hands it to the tree.
    void ShowResultLayer();
    EKC::EKLayer* OpenHidden(const QString& strPath);

    QTextEdit* m_pGuideEdit;
    QLabel* m_pDemLabel;
    QLineEdit* m_pDemPathEdit;
    QLabel* m_pOutLabel;
    QLineEdit* m_pOutPathEdit;
    QPushButton* m_pSaveButton;
    QPushButton* m_pOpenButton;
    QLabel* m_pIntervalLabel;
    QLineEdit* m_pIntervalEdit;
    QLabel* m_pBaseLabel;
    QPushButton* m_pStartButton;
    QProgressBar* m_pProgressBar;
    QCheckBox* m_pSmoothBox;
    KVRSetContoursLinesSmoothThread* m_pSmoothThread = nullptr;
    KVRUpDateProgressBarThread* m_pGenerateThread;
    QTimer* m_pProgressTimer;
    KVREngine* m_pEngine = nullptr;
    EKC::EKLayer* m_pResultLayer = nullptr;
    // "确定" came while smoothing ran: the layer is shown and handed over once it is finished.
    bool m_bShowAfterSmoothing = false;
};

} // namespace KVR
