#pragma once

#include "dialog/kvrphototooldialog.h"

namespace KVR {

// GPS positions written into photos.
class KVRWriteGPSInfoToPicDialog : public KVRPhotoToolDialog
{
    Q_OBJECT

public:
    KVRWriteGPSInfoToPicDialog(KVREngine* pEngine, QWidget* parent);
};

} // namespace KVR
