#pragma once

#include <QWidget>

namespace KVR {

class KVREngine;

// The ribbon's Analysis tab: measurements and terrain analyses.
class KVRAnalysisTabWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KVRAnalysisTabWidget(QWidget* parent = nullptr);

    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }

public slots:
    // Starts the surface-distance measurement.
    void SlotGroundDistanceOperate();

private:
    KVREngine* m_pEngine = nullptr;
};

} // namespace KVR
