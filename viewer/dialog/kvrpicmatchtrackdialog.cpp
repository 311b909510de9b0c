#include "dialog/kvrpicmatchtrackdialog.h"

namespace KVR {

KVRPicMatchTrackDialog::KVRPicMatchTrackDialog(KVREngine* pEngine, QWidget* parent)
    : KVRPhotoToolDialog(pEngine, QStringLiteral("照片轨迹匹配"), parent)
{
}

} // namespace KVR
