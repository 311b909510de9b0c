#include "widget/kvranalysistabwidget.h"

namespace KVR {

KVRAnalysisTabWidget::KVRAnalysisTabWidget(QWidget* parent)
    : QWidget(parent)
{
}

void KVRAnalysisTabWidget::SlotGroundDistanceOperate() {}

} // namespace KVR
