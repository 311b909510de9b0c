#pragma once

#include "dialog/kvrbasedialog.h"

#include <QMetaType>

namespace KVR {

// The type of a new attribute field, the index of its entry in the add-field dialog.
enum FieldType { FIELD_INTEGER = 0, FIELD_DECIMAL = 1, FIELD_TEXT = 2, FIELD_IMAGE = 3 };

class KVREnteredLineEdit;
class KVRComboBox;
class KVRPushButton;

// Asks for the name and type of a new attribute field and sends them to the attribute table,
// which may refuse; the dialog closes after OK only while its close flag is set.
class KVRAddFieldDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    explicit KVRAddFieldDialog(QWidget* parent);

    void SetCloseOnSave(bool bClose) { m_bCloseOnSave = bClose; }
    bool BeforeClose() override { return true; }

    KVREnteredLineEdit* GetNameEdit() const { return m_pNameEdit; }
    KVRComboBox* GetTypeBox() const { return m_pTypeComboBox; }
    KVRPushButton* GetOkButton() const { return m_pOkButton; }

signals:
    void SignalInputedName(const QString& strName, FieldType type);

public slots:
    void SlotCancelChanges();
    void SlotSaveChanges();
    void SlotCurrentIndexChanged(int index);
    void SlotTextChanges(const QString& text);

private:
    bool m_bCloseOnSave = true;
    KVREnteredLineEdit* m_pNameEdit;
    KVRComboBox* m_pTypeComboBox;
    KVRPushButton* m_pOkButton;
};

} // namespace KVR

Q_DECLARE_METATYPE(KVR::FieldType)
