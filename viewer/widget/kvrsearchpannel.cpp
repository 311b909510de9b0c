#include "widget/kvrsearchpannel.h"

#include <QVBoxLayout>

#include "widget/kvrsearchwidget.h"

namespace KVR {

KVRSearchPannel::KVRSearchPannel(QWidget* parent)
    : QWidget(parent)
    , m_pSearchWidget(new KVRSearchWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pSearchWidget);
}

void KVRSearchPannel::SetEngine(KVREngine* pEngine)
{
    m_pEngine = pEngine;
    m_pSearchWidget->SetEngine(pEngine);
}

void KVRSearchPannel::SlotSetStartPoint() {}

void KVRSearchPannel::SlotSetEndPoint() {}

} // namespace KVR
