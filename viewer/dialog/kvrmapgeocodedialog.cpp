#include "dialog/kvrmapgeocodedialog.h"

namespace KVR {

KVRMapGeocodeDialog::KVRMapGeocodeDialog(QWidget* parent)
    : KVRBaseDialog(parent)
{
    setModal(false);
}

void KVRMapGeocodeDialog::SetDialogType(int nType)
{
    m_nDialogType = nType;
    setWindowTitle(nType == 1 ? QStringLiteral("批量坐标查询") : QStringLiteral("批量地址查询"));
}

} // namespace KVR
