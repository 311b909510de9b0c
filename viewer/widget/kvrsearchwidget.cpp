#include "widget/kvrsearchwidget.h"

namespace KVR {

KVRSearchWidget::KVRSearchWidget(QWidget* parent)
    : QWidget(parent)
{
}

void KVRSearchWidget::SlotClearSearchResultAndLayer() {}

} // namespace KVR
