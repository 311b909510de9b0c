#include "dialog/kvrhintcaddatadialog.h"

namespace KVR {

KVRHintCADDataDialog::KVRHintCADDataDialog(QWidget* parent)
    : KVRBaseDialog(parent)
{
    setModal(false);
    setWindowTitle(QStringLiteral("纬地数据"));
}

} // namespace KVR
