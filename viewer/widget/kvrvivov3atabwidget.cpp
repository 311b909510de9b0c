#include "widget/kvrvivov3atabwidget.h"

#include "ek3dscene.h"
#include "ekglobe3dwindow.h"
#include "engine/kvrengine.h"

namespace KVR {

KVRVivov3ATabWidget::KVRVivov3ATabWidget(QWidget* parent)
    : QWidget(parent)
{
}

void KVRVivov3ATabWidget::SlotShowAddMarkerDialog()
{
    if (m_pEngine) {
        if (m_pEngine->window)
            m_pEngine->window->SetAction(EKC::EKEA_NONE);
        m_pEngine->pendingDrawKind = 19;
        m_pEngine->toolMode = 1;
    }
    emit SignalShowOperateDialog(OperateAddMarker);
}

} // namespace KVR
