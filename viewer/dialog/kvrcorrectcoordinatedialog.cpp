#include "dialog/kvrcorrectcoordinatedialog.h"

namespace KVR {

KVRCorrectCoordinateDialog::KVRCorrectCoordinateDialog(QWidget* parent)
    : KVRBaseDialog(parent)
{
    setModal(false);
    setWindowTitle(QStringLiteral("坐标加偏纠偏"));
}

} // namespace KVR
