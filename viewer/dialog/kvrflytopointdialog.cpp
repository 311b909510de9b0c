#include "dialog/kvrflytopointdialog.h"

namespace KVR {

KVRFlyToPointDialog::KVRFlyToPointDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("飞到坐标点"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Closing hands the interface back, however the dialog is closed.
    connect(this, &QDialog::finished, this, [this] { emit SignalSetGUIEnabled(true); });
}

} // namespace KVR
