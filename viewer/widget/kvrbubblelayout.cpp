/*
 * Computes where the feature balloon goes and how large it is, without touching the balloon
 * itself. FromMainWindow takes a snapshot of the window, InitialPos turns a click into a position,
 * MessageSize reads the size the page reports, and Fit combines position, size and snapshot. The
 * snapshot does not follow the window, so it has to be taken again after a move or resize.
 */
#include "widget/kvrbubblelayout.h"

#include <QStringList>
#include <QWidget>

namespace KVR {
namespace {

// The class name must include its namespace; inherits also accepts subclasses, and the first match
// wins.
const QWidget* FindPart(const QWidget* window, const char* className)
{
    for (const QWidget* child : window->findChildren<QWidget*>())
        if (child->inherits(className))
            return child;
    return nullptr;
}

// "320px" gives 320; text that is no whole number, such as "auto", gives 0, which MessageSize
// later raises to the minimum.
int CssPixels(QString text)
{
    return text.remove(QStringLiteral("px")).toInt();
}

} // namespace

KVRBubbleHost KVRBubbleHost::FromMainWindow(const QWidget* mainWindow)
{
    KVRBubbleHost host;
    if (!mainWindow)
        return host;
    host.maximized = mainWindow->isMaximized();
    host.pos = mainWindow->pos();
    host.size = mainWindow->size();
    if (const QWidget* view = FindPart(mainWindow, "KVR::KVRRenderWidget"))
        host.viewSize = view->size();
    if (const QWidget* ribbon = FindPart(mainWindow, "KVR::KVRRibbonControlWidget"))
        host.ribbonHeight = ribbon->height();
    if (const QWidget* left = FindPart(mainWindow, "KVR::KVRLeftControlWidget")) {
        host.leftPanelWidth = left->width();
        // Stays true while the main window itself is hidden, provided the panel is not.
        host.leftPanelVisible = left->isVisibleTo(mainWindow);
    }
    return host;
}

QPoint KVRBubbleLayout::InitialPos(const QPoint& current, const QPoint& click, const KVRBubbleHost& host)
{
    return QPoint(current.x() + click.x() + (host.leftPanelVisible ? host.leftPanelWidth : 0),
                  current.y() + click.y() + host.ribbonHeight);
}

QSize KVRBubbleLayout::MessageSize(const QString& msg)
{
    int width = kMinWidth;
    int height = kMinHeight;
    const QStringList parts = msg.split(QLatin1Char(','));
    if (parts.size() > 3) {
        const int contentWidth = parts[0].toInt();
        const int contentHeight = parts[1].toInt();
        width = contentWidth > 0 ? contentWidth + 25 : kMinWidth;
        height = contentHeight > 0 ? contentHeight + 25 : kMinHeight;
        // CSS sizes win when both are given: "400,200,500px,300px" yields 530 x 330, while
        // "400,200,-1,-1" keeps 425 x 225.
        if (parts[2] != QLatin1String("-1") && parts[3] != QLatin1String("-1")) {
            width = CssPixels(parts[2]) + 30;
            height = CssPixels(parts[3]) + 30;
        }
    }
    return QSize(qBound(kMinWidth, width, kMaxWidth), qBound(kMinHeight, height, kMaxHeight));
}

QRect KVRBubbleLayout::Fit(const QPoint& pos, const QSize& size, const KVRBubbleHost& host)
{
    const int w = size.width();
    const int h = size.height();
    if (host.maximized) {
        // Keep the balloon on the screen the maximized window fills.
        const int half = h / 2;
        // A 400 x 200 balloon at (1800, 500) in a 1920 x 1080 window is centred vertically to y
        // 400 and flipped left to x 1400.
        int x = pos.x();
        int y = pos.y();
        if (half < y)
            y -= half;
        if (host.size.width() - x < w)
            x -= w;
        if (y < half)
            y += half;
        if (host.size.height() - y - half < half)
            y -= half;
        return QRect(QPoint(x, y), size);
    }

    // Centred on the 3D view, never larger than it.
    const QSize view = host.viewSize;
    // In a 1000 x 800 view a 400 x 200 balloon gives c 400 and d 235, so the result measures 425 x
    // 260.
    int c = w >= view.width() ? view.width() - 64 : w;
    int d = h + 35 >= view.height() ? view.height() - 64 : h + 35;
    // A view too small (or not found) still leaves the smallest balloon rather than none.
    if (c < kMinWidth)
        c = kMinWidth;
    if (d < kMinHeight)
        d = kMinHeight;
    return QRect(host.pos.x() + host.leftPanelWidth + (view.width() - c) / 2,
                 host.pos.y() + host.ribbonHeight + (view.height() - d + 20) / 2, c + 25, d + 25);
}

} // namespace KVR
