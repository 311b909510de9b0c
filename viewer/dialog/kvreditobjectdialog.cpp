#include "dialog/kvreditobjectdialog.h"

namespace KVR {

KVREditObjectDialog::KVREditObjectDialog(KVREngine* pEngine, QWidget* parent)
    : QDialog(parent)
    , m_pEngine(pEngine)
{
    setWindowTitle(QStringLiteral("编辑"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Closing hands the interface back, however the dialog is closed.
    connect(this, &QDialog::finished, this, [this] { emit SignalSetGUIEnabled(true); });
}

} // namespace KVR
