#pragma once

#include "widget/kvrheightmoderow.h"

#include <QColor>
#include <QWidget>

class QComboBox;
class QDoubleSpinBox;
class QSpinBox;

namespace EKC {
class EKFeature;
}

namespace KVR {

class KVREngine;
class KVRClickedLineEdit;

// Edits the simple line style of one feature (colour, opacity, width, line type); each change
// is written into the feature's geometry at once and the globe redrawn. Without a feature it
// only holds values (batch dialogs, outline and end-line sections of other pages).
class KVRLineStyleInfo : public QWidget, public KVRHeightModeRow
{
    Q_OBJECT

public:
    // The engine is not owned; its scene is refreshed after every write.
    KVRLineStyleInfo(KVREngine* engine, QWidget* parent = nullptr);

    // Shows the values through the widgets' own setters: each box whose value changes emits.
    void SetLineStyleValue(const QColor& color, int opacity, double wide, int style);

    QColor GetLineColor() const;
    int GetLineOpacity() const;
    double GetLineWide() const;
    int GetLineStyle() const;

signals:
    void SignalLineStyleVauleChanged(QColor lineColor, int lineOpacity, double lineWide, int lineStyle);

public slots:
    // Stores the feature that later changes are written into (not owned).
    void SlotGetFeature(EKC::EKFeature* feature);

private slots:
    void SlotLineColorChanged();
    void SlotLineOpacityChanged(int opacity);
    void SlotLineWideChanged(double wide);
    void SlotLineStyleChanged(int style);
    void SlotUpDateLineFeatureByValue(QColor lineColor, int lineOpacity, double lineWide, int lineStyle);

private:
    KVREngine* m_pEngine;
    EKC::EKFeature* m_pFeature = nullptr;
    QColor m_lineColor;

    KVRClickedLineEdit* m_pColorEdit;
    QSpinBox* m_pOpacitySpinBox;
    QDoubleSpinBox* m_pWideSpinBox;
    QComboBox* m_pStyleComboBox;
};

} // namespace KVR
