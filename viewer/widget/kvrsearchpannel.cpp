#include "widget/kvrsearchpannel.h"

#include <QToolButton>
#include <QVBoxLayout>

#include "widget/kvrlayersearchwidget.h"
#include "widget/kvrpaneltitle.h"
#include "widget/kvrsearchwidget.h"

namespace KVR {

KVRSearchPannel::KVRSearchPannel(QWidget* parent)
    : QWidget(parent)
    , m_pTitleButton(NewPanelTitleButton(QStringLiteral("搜索"), 26))
    , m_pLayout(new QVBoxLayout())
    , m_pSearchWidget(new KVRSearchWidget(this))
    , m_pLayerSearchWidget(new KVRLayerSearchWidget(this))
{
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    m_pLayout->addWidget(m_pTitleButton);
    m_pLayout->addWidget(m_pSearchWidget);
    m_pLayout->addWidget(m_pLayerSearchWidget);
    setLayout(m_pLayout);
}

void KVRSearchPannel::SetCollapsed(bool bCollapse)
{
    m_bCollapsed = bCollapse;
    FoldPanel(this, m_pTitleButton, {m_pSearchWidget, m_pLayerSearchWidget}, bCollapse);
}

void KVRSearchPannel::SetEngine(KVREngine* pEngine)
{
    m_pEngine = pEngine;
    m_pSearchWidget->SetEngine(pEngine);
    m_pLayerSearchWidget->SetEngine(pEngine);
}

void KVRSearchPannel::SlotSetStartPoint() {}

void KVRSearchPannel::SlotSetEndPoint() {}

} // namespace KVR
