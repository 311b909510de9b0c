#include "widget/kvrdataproccesstabwidget.h"

namespace KVR {

KVRDataProccessTabWidget::KVRDataProccessTabWidget(QWidget* parent)
    : QWidget(parent)
{
}

void KVRDataProccessTabWidget::ShowTargetPolylineDialog() {}

} // namespace KVR
