#pragma once

#include "dialog/kvrbasedialog.h"

namespace KVR {

class KVREngine;

// A text list of coordinates turned into a KML file that is then loaded into the scene.
class KVRShowPointsDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    explicit KVRShowPointsDialog(QWidget* parent = nullptr);

    // Not owned.
    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    KVREngine* GetEngine() const { return m_pEngine; }
    bool BeforeClose() override { return true; }

signals:
    void SignalAddDataToLayer(QStringList path);

private:
    KVREngine* m_pEngine = nullptr;
};

} // namespace KVR
