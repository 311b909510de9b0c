#include "dialog/kvrgetpicgpsinfodialog.h"

namespace KVR {

KVRGetPicGPSInfoDialog::KVRGetPicGPSInfoDialog(KVREngine* pEngine, QWidget* parent)
    : KVRPhotoToolDialog(pEngine, QStringLiteral("照片GPS提取"), parent)
{
}

} // namespace KVR
