/*
 * Applies the kit's table style sheet to each table on construction.
 */
#include "widget/kvrtablewidget.h"

#include "widget/kvrkitstyle.h"

namespace KVR {

KVRTableWidget::KVRTableWidget(QWidget* parent)
    : QTableWidget(parent)
{
    setStyleSheet(QString::fromLatin1(KVRKitStyle::TableWidget));
}

} // namespace KVR
