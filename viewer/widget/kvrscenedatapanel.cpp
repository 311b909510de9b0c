/*
 * Stacks a title button above the scene data tree, folds the tree away on request and passes the
 * engine and the render widget on to it.
 */
#include "widget/kvrscenedatapanel.h"

#include <QToolButton>
#include <QVBoxLayout>

#include "widget/kvrpaneltitle.h"
#include "widget/kvrscenedatatreewidget.h"

namespace KVR {

KVRSceneDataPanel::KVRSceneDataPanel(QWidget* parent)
    : QWidget(parent)
    , m_pTitleButton(NewPanelTitleButton(QStringLiteral("场景数据"), 22))
    , m_pLayout(new QVBoxLayout())
    , m_pTreeWidget(new KVRSceneDataTreeWidget(this))
{
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    m_pLayout->addWidget(m_pTitleButton);
    m_pLayout->addWidget(m_pTreeWidget);

    // Starts from the present policy so that only the vertical part changes: the panel takes spare
    // height in its parent's layout.
    QSizePolicy panelPolicy = sizePolicy();
    panelPolicy.setVerticalPolicy(QSizePolicy::Expanding);
    panelPolicy.setVerticalStretch(1);
    setSizePolicy(panelPolicy);

    QSizePolicy titlePolicy = m_pTitleButton->sizePolicy();
    titlePolicy.setHorizontalPolicy(QSizePolicy::Expanding);
    titlePolicy.setHorizontalStretch(1);
    m_pTitleButton->setSizePolicy(titlePolicy);

    // Installing the layout also makes the panel the parent of the title button, which was created
    // without one here.
    setLayout(m_pLayout);
    setStyleSheet(QStringLiteral("font - size:12px; font - weight:normal; font - family:'Microsoft YaHei'; "));
}

void KVRSceneDataPanel::SetCollapsed(bool bCollapse)
{
    m_bCollapsed = bCollapse;
    FoldPanel(this, m_pTitleButton, {m_pTreeWidget}, bCollapse);
    // After unfolding, the panel is resized to what its visible content asks for.
    if (!bCollapse)
        resize(sizeHint());
}

void KVRSceneDataPanel::SetEngine(KVREngine* pEngine)
{
    // Kept here and handed to the tree, which does the work.
    m_pEngine = pEngine;
    m_pTreeWidget->SetEngine(pEngine);
}

void KVRSceneDataPanel::SetRenderWidget(KVRRenderWidget* pRenderWidget)
{
    m_pRenderWidget = pRenderWidget;
    m_pTreeWidget->SetRenderWidget(pRenderWidget);
}

} // namespace KVR
