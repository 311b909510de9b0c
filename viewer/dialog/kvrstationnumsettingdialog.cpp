#include "dialog/kvrstationnumsettingdialog.h"

namespace KVR {

KVRStationNumSettingDialog::KVRStationNumSettingDialog(QWidget* parent)
    : KVRBaseDialog(parent)
{
    setModal(false);
    setWindowTitle(QStringLiteral("桩号生成"));
}

void KVRStationNumSettingDialog::SetPolyline(EKC::EKGeoPolyline3D* pPolyline, PolylineDataSource euSource)
{
    m_pPolyline = pPolyline;
    m_euSource = euSource;
}

} // namespace KVR
