#include "dialog/kvroperateinformationdialog.h"

#include <QCloseEvent>

namespace KVR {

KVROperateInformationDialog::KVROperateInformationDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("OperateInfomationDialog"));
}

void KVROperateInformationDialog::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event);
    emit SignalSetGUIEnabled(true);
    emit SignalDeleteOperateInfoDialog();
}

} // namespace KVR
