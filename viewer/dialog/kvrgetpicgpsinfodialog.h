#pragma once

#include "dialog/kvrphototooldialog.h"

namespace KVR {

// The GPS positions of photos read out and saved.
class KVRGetPicGPSInfoDialog : public KVRPhotoToolDialog
{
    Q_OBJECT

public:
    KVRGetPicGPSInfoDialog(KVREngine* pEngine, QWidget* parent);
};

} // namespace KVR
