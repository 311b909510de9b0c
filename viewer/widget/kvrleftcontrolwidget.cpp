#include "widget/kvrleftcontrolwidget.h"

#include <QVBoxLayout>

#include "widget/kvrscenedatapanel.h"
#include "widget/kvrsearchpannel.h"

namespace KVR {

KVRLeftControlWidget::KVRLeftControlWidget(QWidget* parent)
    : QWidget(parent)
    , m_pSearchPannel(new KVRSearchPannel(this))
    , m_pSceneDataPanel(new KVRSceneDataPanel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pSearchPannel);
    layout->addWidget(m_pSceneDataPanel, 1);
}

void KVRLeftControlWidget::SetRenderWidget(KVRRenderWidget* pRenderWidget)
{
    m_pSceneDataPanel->SetRenderWidget(pRenderWidget);
    m_pSearchPannel->SetRenderWidget(pRenderWidget);
}

void KVRLeftControlWidget::SetEngine(KVREngine* pEngine)
{
    m_pSceneDataPanel->SetEngine(pEngine);
    m_pSearchPannel->SetEngine(pEngine);
}

} // namespace KVR
