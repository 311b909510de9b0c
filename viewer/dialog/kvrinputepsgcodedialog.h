#pragma once

#include "dialog/kvrbasedialog.h"

namespace KVR {

class KVREnteredLineEdit;

// Asks for an EPSG code of four or five digits for the projection dialog.
class KVRInputEPSGCodeDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    explicit KVRInputEPSGCodeDialog(QWidget* parent);

    KVREnteredLineEdit* GetCodeEdit() const { return m_pCodeEdit; }
    bool BeforeClose() override { return true; }

signals:
    void SignalInputedEPSGCode(const QString& strCode);

public slots:
    void SlotSaveChanges();
    void SlotCancelChanges();

private:
    KVREnteredLineEdit* m_pCodeEdit;
};

} // namespace KVR
