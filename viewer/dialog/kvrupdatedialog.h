#pragma once

#include "dialog/kvrbasedialog.h"
#include "window/kvrupdateinfo.h"

class QTextEdit;

namespace KVR {

class KVRLabel;
class KVRPushButton;

// Tells the user a new viewer is ready and starts the updater; a mandatory update cannot be
// dismissed.
class KVRUpdateDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    explicit KVRUpdateDialog(QWidget* parent);

    void SetUpdateInfo(const KVRUpdateInfo& info);
    // Refuses, with a message, while the update is mandatory.
    bool BeforeClose() override;

    // True when CanJump reads "false" in any letter case.
    static bool IsMandatory(const KVRUpdateInfo& info);
    // The incremental package when the package choice reads as a non-zero number, else the full one.
    static QString PackageOf(const KVRUpdateInfo& info);

private slots:
    void SlotCancelUpdate();
    void SlotUpdateViewer();
    void SlotOpenUpdateLog();

private:
    KVRUpdateInfo m_updateInfo;
    KVRLabel* m_pQuestionLabel = nullptr;
    KVRLabel* m_pCurrentVersionLabel = nullptr;
    KVRLabel* m_pNewVersionLabel = nullptr;
    QTextEdit* m_pLogEdit = nullptr;
    KVRPushButton* m_pCancelButton = nullptr;
    KVRPushButton* m_pUpdateButton = nullptr;
    KVRPushButton* m_pLogButton = nullptr;
};

} // namespace KVR
