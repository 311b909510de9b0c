/*
 * Paints a red border in a see-through dialog that deletes itself on close.
 */
#include "widget/kvrhighlightwidget.h"

#include <QPainter>

namespace KVR {

KVRHighlightWidget::KVRHighlightWidget(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Highlight"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
}

void KVRHighlightWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(255, 0, 0), 1));
    painter.setBrush(Qt::NoBrush);
    const int w = width();
    const int h = height();
    // A one-pixel outline ends at x + width, so for w = 100 the three rectangles cover columns 1
    // to 3 and 97 to 99, a band three pixels thick.
    painter.drawRect(3, 3, w - 6, h - 6);
    painter.drawRect(2, 2, w - 4, h - 4);
    painter.drawRect(1, 1, w - 2, h - 2);
}

} // namespace KVR
