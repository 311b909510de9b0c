#pragma once

#include "dialog/kvrbasedialog.h"

namespace KVR {

class KVREngine;

// The list of viewpoints of a fly-through; stays open beside the 3D view.
class KVRFlyAnimationDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    KVRFlyAnimationDialog(KVREngine* pEngine, QWidget* parent);

    KVREngine* GetEngine() const { return m_pEngine; }
    bool BeforeClose() override;

private:
    KVREngine* m_pEngine;
};

} // namespace KVR
