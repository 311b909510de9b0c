// Mouse moves with buttons held, delivered straight to a widget.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

// QTest::mouseMove only moves the cursor, and Qt drops a buttonless move on a widget
// without mouse tracking, so drags are sent as explicit move events.
inline void SendMouseMove(QWidget* widget, const QPoint& local, Qt::MouseButtons held)
{
    QMouseEvent move(QEvent::MouseMove, local, widget->mapToGlobal(local), Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}
