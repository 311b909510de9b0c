#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace KVR {

// What a balloon needs to know of the main window to place itself; parts that were not found
// count as size 0 and hidden.
struct KVRBubbleHost
{
    bool maximized = false;
    QPoint pos;
    QSize size;
    int ribbonHeight = 0;
    int leftPanelWidth = 0;
    bool leftPanelVisible = false;
    QSize viewSize;

    // Reads the window's state and finds its 3D view, ribbon and left panel among its
    // descendants by class name; a null window gives an empty host.
    static KVRBubbleHost FromMainWindow(const QWidget* mainWindow);
};

// Size and placement arithmetic of the feature balloon.
class KVRBubbleLayout
{
public:
    // Where a new balloon at current goes for a click at click in the 3D view.
    static QPoint InitialPos(const QPoint& current, const QPoint& click, const KVRBubbleHost& host);
    // The balloon's size for the page's size message "width,height,cssWidth,cssHeight", clamped.
    static QSize MessageSize(const QString& msg);
    // The balloon's final geometry once it has the size of MessageSize while standing at pos.
    static QRect Fit(const QPoint& pos, const QSize& size, const KVRBubbleHost& host);

    static constexpr int kMinWidth = 320;
    static constexpr int kMinHeight = 160;
    static constexpr int kMaxWidth = 975;
    static constexpr int kMaxHeight = 495;
};

} // namespace KVR
