/*
 * Lays out a fixed-size dialog around a prompt supplied by the caller and turns its action button
 * into one virtual call. The name box starts empty here, and its entries can come in through
 * GetNameBox(). Saving reads the box and passes the text to SendName(), which the subclass
 * defines.
 */
#include "dialog/kvrfieldnamedialog.h"

#include "widget/kvrcombobox.h"
#include "widget/kvrpushbutton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace KVR {

QVBoxLayout* NewFieldDialogLayout()
{
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(0);
    return layout;
}

QHBoxLayout* NewFieldDialogButtonRow(QPushButton* ok, QPushButton* cancel)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

KVRFieldNameDialog::KVRFieldNameDialog(QWidget* parent, const QString& title, QLabel* prompt, const QString& okText)
    : KVRBaseDialog(parent)
{
    SetTitle(title);
    setFixedSize(320, 150);
    // The label comes in from the caller; parenting it here makes the dialog delete it with its
    // other children.
    prompt->setParent(this);
    m_pNameComboBox = new KVRComboBox(this);
    m_pNameComboBox->setEditable(true);
    m_pOkButton = new KVRPushButton(okText, this);
    m_pOkButton->setDefault(true);
    auto* cancelButton = new KVRPushButton(QStringLiteral("取消"), this);

    QHBoxLayout* buttonRow = NewFieldDialogButtonRow(m_pOkButton, cancelButton);
    QVBoxLayout* layout = NewFieldDialogLayout();
    layout->addWidget(prompt);
    layout->addSpacing(10);
    layout->addWidget(m_pNameComboBox);
    layout->addStretch();
    layout->addLayout(buttonRow);
    AddContentLayout(layout);

    connect(m_pOkButton, &QPushButton::released, this, &KVRFieldNameDialog::SlotSaveChanges);
    connect(cancelButton, &QPushButton::released, this, &KVRFieldNameDialog::SlotCancelChanges);
}

void KVRFieldNameDialog::SlotCancelChanges()
{
    accept();
}

void KVRFieldNameDialog::SlotSaveChanges()
{
    // currentText() is what the box shows, so a typed name outside the list is sent as well, and
    // an empty box sends an empty string.
    SendName(m_pNameComboBox->currentText());
    if (m_bCloseOnSave)
        close();
}

} // namespace KVR
