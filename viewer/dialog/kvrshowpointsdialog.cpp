#include "dialog/kvrshowpointsdialog.h"

namespace KVR {

KVRShowPointsDialog::KVRShowPointsDialog(QWidget* parent)
    : KVRBaseDialog(parent)
{
    setWindowTitle(QStringLiteral("展点"));
}

} // namespace KVR
