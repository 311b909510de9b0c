#pragma once

#include "dialog/kvrbasedialog.h"

namespace KVR {

class KVREngine;

// Common ground of the modeless photo and GPS tools: the engine they work on and their title.
class KVRPhotoToolDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    // The engine is not owned.
    KVRPhotoToolDialog(KVREngine* pEngine, const QString& strTitle, QWidget* parent);

    KVREngine* GetEngine() const { return m_pEngine; }
    bool BeforeClose() override { return true; }

private:
    KVREngine* m_pEngine;
};

} // namespace KVR
