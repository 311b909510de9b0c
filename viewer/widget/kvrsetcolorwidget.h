#pragma once

#include "widget/kvrbasewidget.h"

#include <QColor>

namespace KVR {

class KVRClickedLineEdit;
class KVRLabel;

// Colour row: a label and a field painted in the chosen colour that opens the colour dialog.
class KVRSetColorWidget : public KVRBaseWidget
{
    Q_OBJECT

public:
    KVRSetColorWidget(const QString& strLabel, bool bShowAlpha, QWidget* parent = nullptr);

    KVRLabel* m_pLabel = nullptr;
    KVRClickedLineEdit* m_pLineEdit = nullptr;
    bool m_bShowAlpha = false;
    QColor m_color;

signals:
    void SignalSelectedColor(QColor color);

private:
    void ChooseColor();
};

} // namespace KVR
