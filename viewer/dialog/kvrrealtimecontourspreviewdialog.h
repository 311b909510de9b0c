#pragma once

#include "dialog/kvrbasedialog.h"

class QDoubleSpinBox;

namespace KVR {

class KVREngine;

// Line widths of the live contour classes (index, intermediate, half-interval, extra), applied to
// the scene's terrain grid as they change. Gives the interface back when it closes.
class KVRRealTimeContoursPreviewDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    explicit KVRRealTimeContoursPreviewDialog(QWidget* parent);

    // Shows the grid's current widths; the engine is not owned.
    void SetEngine(KVREngine* pEngine);
    bool BeforeClose() override;

    enum { CLASS_COUNT = 4 };
    QDoubleSpinBox* GetWidthBox(int nClass) const { return m_apWidth[nClass]; }

private:
    void ApplyWidth(int nClass, double dWidth);

    KVREngine* m_pEngine = nullptr;
    QDoubleSpinBox* m_apWidth[CLASS_COUNT];
};

} // namespace KVR
