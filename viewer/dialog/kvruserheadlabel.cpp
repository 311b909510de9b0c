#include "dialog/kvruserheadlabel.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace KVR {

KVRUserHeadLabel::KVRUserHeadLabel(QWidget* parent)
    : QLabel(parent)
{
}

void KVRUserHeadLabel::paintEvent(QPaintEvent* event)
{
    const QPixmap picture = pixmap(Qt::ReturnByValue);
    if (picture.isNull())
    {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const int nDiameter = qMin(width(), height());
    QPainterPath circle;
    circle.addEllipse(0, 0, nDiameter, nDiameter);
    painter.setClipPath(circle);
    painter.drawPixmap(0, 0, width(), height(), picture);
}

} // namespace KVR
