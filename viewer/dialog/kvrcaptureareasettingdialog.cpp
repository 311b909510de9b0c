#include "dialog/kvrcaptureareasettingdialog.h"

namespace KVR {

KVRCaptureAreaSettingDialog::KVRCaptureAreaSettingDialog(KVREngine* pEngine, QWidget* parent)
    : KVRBaseDialog(parent)
    , m_pEngine(pEngine)
{
    // It stays open beside the 3D view while the user works there.
    setModal(false);
    SetTitle(QStringLiteral("  范围抓取"));
    setFixedSize(360, 220);
}

bool KVRCaptureAreaSettingDialog::BeforeClose()
{
    emit SignalSetGUIEnabled(true);
    return true;
}

} // namespace KVR
