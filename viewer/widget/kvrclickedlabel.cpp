/*
 * Turns left-button releases and double clicks into signals, without calling QLabel's handlers.
 */
#include "widget/kvrclickedlabel.h"

#include <QMouseEvent>

namespace KVR {

KVRClickedLabel::KVRClickedLabel(QWidget* parent)
    : QLabel(parent)
{
}

void KVRClickedLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit Clicked(this);
}

// Qt also delivers both releases, so a double click emits Clicked, DoubleClicked, then Clicked.
void KVRClickedLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit DoubleClicked();
}

} // namespace KVR
