#pragma once

#include <QDialog>

class QDoubleSpinBox;

namespace KVR {

class KVREngine;

// Base-point heights of the viewshed and radar analyses (3 m each when opened); 应用 hands them
// to the scene's analyses.
class KVRAnalysisOptionSetDialog : public QDialog
{
    Q_OBJECT

public:
    KVRAnalysisOptionSetDialog(KVREngine* pEngine, QWidget* parent);

    double GetViewshedHeight() const;
    double GetRadarHeight() const;

public slots:
    void SlotApply();

private:
    KVREngine* m_pEngine;
    QDoubleSpinBox* m_pViewshedHeight;
    QDoubleSpinBox* m_pRadarHeight;
};

} // namespace KVR
