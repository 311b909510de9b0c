/*
 * Applies delete-on-close, the kit font and a grey window colour; code holding the pointer must
 * drop it after closing.
 */
#include "widget/kvrbasewidget.h"

#include "widget/kvrkitstyle.h"

namespace KVR {

KVRBaseWidget::KVRBaseWidget(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(QString::fromLatin1(KVRKitStyle::BaseFont));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(236, 236, 236));
    setPalette(pal);
}

} // namespace KVR
