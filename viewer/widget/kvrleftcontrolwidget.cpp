/*
 * Stacks the scene data panel and the search panel in a vertical splitter with an advert view
 * below, and passes the engine and render widget on to both panels. Each title button folds its
 * own panel, and the two slots together keep at least one panel open.
 */
#include "widget/kvrleftcontrolwidget.h"

#include <QHBoxLayout>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include "widget/kvrmessagewebview.h"
#include "widget/kvrscenedatapanel.h"
#include "widget/kvrscenedatatreewidget.h"
#include "widget/kvrsearchpannel.h"

#include "ekfeature.h"

namespace KVR {

// Both panels are created without a parent; the splitter takes them over in addWidget, and
// setLayout later places the splitter under this widget.
KVRLeftControlWidget::KVRLeftControlWidget(QWidget* parent)
    : QWidget(parent)
    , m_pSearchPannel(new KVRSearchPannel())
    , m_pSceneDataPanel(new KVRSceneDataPanel())
    , m_pAdvertPanel(new KVRMessageWebView(this))
{
    setStyleSheet(QStringLiteral("font - size:12px; font - weight:normal; font - family:'Microsoft YaHei'; "));

    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->setStyleSheet(QStringLiteral("QSplitter::handle { background-color: rgb(242,242,242) }"));
    splitter->addWidget(m_pSceneDataPanel);
    splitter->addWidget(m_pSearchPannel);
    // Dragging the handle cannot shrink a panel to nothing, which leaves folding to the title
    // buttons.
    splitter->setChildrenCollapsible(false);
    // With factors 20 and 1, the scene data panel gets nearly all of any added height.
    splitter->setStretchFactor(0, 20);
    splitter->setStretchFactor(1, 1);

    // Shown once its page has been checked.
    m_pAdvertPanel->LoadAdvertPage();
    m_pAdvertPanel->hide();

    auto* advertLayout = new QHBoxLayout();
    advertLayout->setContentsMargins(0, 0, 0, 0);
    advertLayout->setSpacing(0);
    advertLayout->addStretch(1);
    advertLayout->addWidget(m_pAdvertPanel);
    advertLayout->addStretch(1);

    auto* layout = new QVBoxLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(splitter);
    layout->addLayout(advertLayout);
    setLayout(layout);

    KVRSceneDataTreeWidget* tree = m_pSceneDataPanel->GetTreeWidget();
    connect(m_pSearchPannel->GetTitleButton(), &QToolButton::released, this,
            &KVRLeftControlWidget::SlotSearchWidgetTitleClicked);
    connect(m_pSearchPannel, &KVRSearchPannel::SignalAddFeatureToMyPlace, tree,
            &KVRSceneDataTreeWidget::SlotAddFeatureToMyPlace);
    // Signal to signal: the tree emits the search panel's records as its own, so a listener needs
    // only the tree.
    connect(m_pSearchPannel, &KVRSearchPannel::SignalRecordUserOperation, tree,
            &KVRSceneDataTreeWidget::SignalRecordUserOperation);
    connect(m_pSceneDataPanel->GetTitleButton(), &QToolButton::released, this,
            &KVRLeftControlWidget::SlotSceneDataWidgetTitleClicked);
}

void KVRLeftControlWidget::SetRenderWidget(KVRRenderWidget* pRenderWidget)
{
    m_pRenderWidget = pRenderWidget;
    m_pSceneDataPanel->SetRenderWidget(pRenderWidget);
    m_pSearchPannel->SetRenderWidget(pRenderWidget);
}

void KVRLeftControlWidget::SetEngine(KVREngine* pEngine)
{
    m_pEngine = pEngine;
    m_pSceneDataPanel->SetEngine(pEngine);
    m_pSearchPannel->SetEngine(pEngine);
}

// Does nothing while the search panel is folded. Otherwise the first click folds this panel and
// disables the search title button, and the next click unfolds it and enables that button again.
void KVRLeftControlWidget::SlotSceneDataWidgetTitleClicked()
{
    if (m_pSearchPannel->IsCollapsed())
        return;
    m_pSceneDataPanel->SetCollapsed(!m_pSceneDataPanel->IsCollapsed());
    m_pSearchPannel->GetTitleButton()->setEnabled(!m_pSceneDataPanel->IsCollapsed());
}

// Mirror of the slot above with the roles swapped; a change to one needs the same change in the
// other.
void KVRLeftControlWidget::SlotSearchWidgetTitleClicked()
{
    if (m_pSceneDataPanel->IsCollapsed())
        return;
    m_pSearchPannel->SetCollapsed(!m_pSearchPannel->IsCollapsed());
    m_pSceneDataPanel->GetTitleButton()->setEnabled(!m_pSearchPannel->IsCollapsed());
}

} // namespace KVR
