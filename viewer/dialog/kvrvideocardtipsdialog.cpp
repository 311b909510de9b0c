/*
 * Ends the tip the same way for OK and Cancel: both run BeforeClose, which stores "0" under
 * ShowVideoCardTips if the box is checked, and then accept the dialog.
 */
#include "dialog/kvrvideocardtipsdialog.h"

#include "model/kvruseroptionsetmodel.h"
#include "widget/kvrcheckbox.h"

namespace KVR {

KVRVideoCardTipsDialog::KVRVideoCardTipsDialog(QWidget* parent)
    : KVRMessageBoxDialog(parent)
{
}

bool KVRVideoCardTipsDialog::BeforeClose()
{
    if (m_pNoMoreCheckBox->isChecked()) {
        KVRUserOptionSetModel model(this);
        model.UpdateUserOptionsSet(QStringLiteral("ShowVideoCardTips"), QStringLiteral("0"));
    }
    return true;
}

void KVRVideoCardTipsDialog::OnOk()
{
    if (BeforeClose())
        accept();
}

void KVRVideoCardTipsDialog::OnCancel()
{
    OnOk();
}

} // namespace KVR
