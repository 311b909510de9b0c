/*
 * Paints a white panel inset by 10 pixels, draws a fading shadow in that margin, and moves the
 * frameless window by the offset stored at the mouse press.
 */
#include "widget/dropshadowwidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace KVR {

DropShadowWidget::DropShadowWidget(QWidget* parent)
    : QDialog(parent)
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::Dialog);
    setAttribute(Qt::WA_TranslucentBackground);
}

void DropShadowWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);

    QPainterPath panel;
    panel.setFillRule(Qt::WindingFill);
    panel.addRect(10, 10, width() - 20, height() - 20);
    painter.fillPath(panel, QBrush(Qt::white));

    // Ten rings outwards from the panel, fading with the distance.
    for (int n = 0; n < 10; ++n) {
        QPainterPath ring;
        ring.setFillRule(Qt::WindingFill);
        ring.addRect(10 - n, 10 - n, width() - 20 + 2 * n, height() - 20 + 2 * n);
        // The alpha falls with the square root: 150 for n = 0, 50 for n = 4 and 0 for n = 9, whose
        // ring starts at pixel 1.
        painter.setPen(QColor(0, 0, 0, static_cast<int>(150 - 50 * std::sqrt(static_cast<double>(n)))));
        painter.drawPath(ring);
    }
}

void DropShadowWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_bDragging = true;
    // Keeping the offset from the window corner stops the window from jumping to the cursor on the
    // first move.
    m_dragOffset = event->globalPos() - pos();
}

void DropShadowWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bDragging)
        move(event->globalPos() - m_dragOffset);
}

void DropShadowWidget::mouseReleaseEvent(QMouseEvent*)
{
    m_bDragging = false;
}

} // namespace KVR
