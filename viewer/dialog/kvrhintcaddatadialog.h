#pragma once

#include "dialog/kvrbasedialog.h"

namespace KVR {

class KVREngine;

// Road-design project files turned into shape files.
class KVRHintCADDataDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    explicit KVRHintCADDataDialog(QWidget* parent = nullptr);

    // Not owned.
    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    KVREngine* GetEngine() const { return m_pEngine; }
    bool BeforeClose() override { return true; }

private:
    KVREngine* m_pEngine = nullptr;
};

} // namespace KVR
