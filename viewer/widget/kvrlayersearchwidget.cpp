#include "widget/kvrlayersearchwidget.h"

namespace KVR {

KVRLayerSearchWidget::KVRLayerSearchWidget(QWidget* parent)
    : QWidget(parent)
{
}

} // namespace KVR
