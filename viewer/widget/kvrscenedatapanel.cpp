#include "widget/kvrscenedatapanel.h"

#include <QVBoxLayout>

#include "widget/kvrscenedatatreewidget.h"

namespace KVR {

KVRSceneDataPanel::KVRSceneDataPanel(QWidget* parent)
    : QWidget(parent)
    , m_pSceneDataTreeWidget(new KVRSceneDataTreeWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pSceneDataTreeWidget);
}

void KVRSceneDataPanel::SetEngine(KVREngine* pEngine)
{
    m_pSceneDataTreeWidget->SetEngine(pEngine);
}

void KVRSceneDataPanel::SetRenderWidget(KVRRenderWidget* pRenderWidget)
{
    m_pSceneDataTreeWidget->SetRenderWidget(pRenderWidget);
}

} // namespace KVR
