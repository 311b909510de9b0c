#pragma once

#include "dialog/kvrbasedialog.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace KVR {

class KVRComboBox;
class KVRPushButton;

// The field dialogs' content column (margins 10, no spacing) and their row of a stretch, the
// action button and "取消".
QVBoxLayout* NewFieldDialogLayout();
QHBoxLayout* NewFieldDialogButtonRow(QPushButton* ok, QPushButton* cancel);

// What the delete-field and label-field dialogs share: a prompt, an editable box of field
// names, an action button and "取消". OK sends the box's text on; the dialog closes after it
// only while its close flag is set.
class KVRFieldNameDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    void SetCloseOnSave(bool bClose) { m_bCloseOnSave = bClose; }
    bool BeforeClose() override { return true; }

    KVRComboBox* GetNameBox() const { return m_pNameComboBox; }
    KVRPushButton* GetOkButton() const { return m_pOkButton; }

public slots:
    void SlotCancelChanges();
    void SlotSaveChanges();

protected:
    // The prompt label is made by the caller (its kind differs between the dialogs).
    KVRFieldNameDialog(QWidget* parent, const QString& title, QLabel* prompt, const QString& okText);

    // Sends the chosen name on.
    virtual void SendName(const QString& name) = 0;

private:
    bool m_bCloseOnSave = true;
    KVRComboBox* m_pNameComboBox;
    KVRPushButton* m_pOkButton;
};

} // namespace KVR
