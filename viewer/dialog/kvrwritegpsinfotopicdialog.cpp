#include "dialog/kvrwritegpsinfotopicdialog.h"

namespace KVR {

KVRWriteGPSInfoToPicDialog::KVRWriteGPSInfoToPicDialog(KVREngine* pEngine, QWidget* parent)
    : KVRPhotoToolDialog(pEngine, QStringLiteral("GPS写入照片"), parent)
{
}

} // namespace KVR
