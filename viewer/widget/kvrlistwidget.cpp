/*
 * Forwards the parent to QListWidget and adds no further behaviour.
 */
#include "widget/kvrlistwidget.h"

namespace KVR {

KVRListWidget::KVRListWidget(QWidget* parent)
    : QListWidget(parent)
{
}

KVRListWidget::~KVRListWidget() = default;

} // namespace KVR
