/*
 * Turns raw mouse and key input into signals and hands everything else to QListWidget;
 * ApplyListStyle() holds no state, so it also serves lists of other classes.
 */
#include "widget/kvrcloudlistwidget.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace KVR {

KVRCloudListWidget::KVRCloudListWidget(QWidget* parent)
    : QListWidget(parent)
{
}

void KVRCloudListWidget::ApplyListStyle(QListWidget* pListWidget)
{
    pListWidget->setStyleSheet(QStringLiteral(
        "QListWidget{border:0px; color:black; background:#ECECEC; outline:0px; }"
        "QListWidget::Item{padding-top:5px; padding-bottom:5px; padding-left:0px; padding-right:0px;"
        "border-bottom: 1px solid #c0c0c0; }QListWidget::Item:hover{background:#ECECEC; }"
        "QListWidget::item:selected{background:#ECECEC; }"));
}

void KVRCloudListWidget::mousePressEvent(QMouseEvent* event)
{
    // Sent before the base class handles the press, so a receiver still finds the old selection
    // and current item.
    if (event->button() == Qt::LeftButton && !itemAt(event->pos()))
        emit SignalLeftMouseClickAtEmpty();
    QListWidget::mousePressEvent(event);
}

void KVRCloudListWidget::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Handled keys do not reach the base class, so its own activation and edit handling for
        // them does not run.
        emit entered(currentItem());
        return;
    case Qt::Key_F2:
        emit SignalKeyF2Pressed();
        return;
    default:
        QListWidget::keyPressEvent(event);
    }
}

} // namespace KVR
