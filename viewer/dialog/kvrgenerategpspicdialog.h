#pragma once

#include "dialog/kvrphototooldialog.h"

namespace KVR {

// A travel track built from the positions and times of photos; the track is added to the scene.
class KVRGenerateGPSPicDialog : public KVRPhotoToolDialog
{
    Q_OBJECT

public:
    KVRGenerateGPSPicDialog(KVREngine* pEngine, QWidget* parent);
};

} // namespace KVR
