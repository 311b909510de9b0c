#pragma once

#include "dialog/kvrphototooldialog.h"

namespace KVR {

// Photos placed on a recorded GPS track by their times; the result is added to the scene.
class KVRPicMatchTrackDialog : public KVRPhotoToolDialog
{
    Q_OBJECT

public:
    KVRPicMatchTrackDialog(KVREngine* pEngine, QWidget* parent);
};

} // namespace KVR
