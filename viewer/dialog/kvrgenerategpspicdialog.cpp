#include "dialog/kvrgenerategpspicdialog.h"

namespace KVR {

KVRGenerateGPSPicDialog::KVRGenerateGPSPicDialog(KVREngine* pEngine, QWidget* parent)
    : KVRPhotoToolDialog(pEngine, QStringLiteral("照片生成轨迹"), parent)
{
}

} // namespace KVR
