/*
 * Builds the notice box without standard buttons, so that its one captioned button is added by
 * hand, and runs it through KVRPrompt::Exec.
 */
#include "model/kvrtreewidgetmodelnotice.h"

#include <QMessageBox>

#include "dialog/kvrprompt.h"

namespace KVR {

void ShowTreeModelNotice(QWidget* pParent, const QString& strText)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), strText, QMessageBox::NoButton, pParent);
    box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    KVRPrompt::Exec(box);
}

} // namespace KVR
