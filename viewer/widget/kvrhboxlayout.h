#pragma once

#include <QHBoxLayout>

namespace KVR {

// Row holding one widget at a fixed placement.
class KVRHBoxLayout : public QHBoxLayout
{
    Q_OBJECT

public:
    // Placement 0 centres the widget between stretches, 1 puts a stretch after it, 2 adds it
    // alone; any other placement, or no widget, leaves the row empty.
    KVRHBoxLayout(QWidget* pWidget, int nPlacement, int nStretch = 0, Qt::Alignment alignment = Qt::Alignment());

    // Sets the four contents margins and the spacing of the layout to 0.
    static void ClearMarginsAndSpacing(QBoxLayout* pLayout);
};

} // namespace KVR
