#include "dialog/kvrdownloadareasettingdialog.h"

namespace KVR {

KVRDownloadAreaSettingDialog::KVRDownloadAreaSettingDialog(KVREngine* pEngine, QWidget* parent)
    : KVRBaseDialog(parent)
    , m_pEngine(pEngine)
{
    // It stays open beside the 3D view while the user works there.
    setModal(false);
    setFixedSize(360, 200);
    SetDownloadType(0);
}

void KVRDownloadAreaSettingDialog::SetDownloadType(int nType)
{
    m_nDownloadType = nType;
    SetTitle(nType == 1 ? QStringLiteral("  历史影像下载") : QStringLiteral("  影像/地图下载"));
}

} // namespace KVR
