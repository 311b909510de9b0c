/*
 * Stacks a title button over three search tabs and acts as the single contact point for them.
 * Engine and render widget come in through the setters and are passed down to the pages, while the
 * pages' signals are re-emitted as the panel's own. The start and end point slots bring the route
 * tab to the front and hand it the position held in a global, so that global must be set before
 * they run.
 */
#include "widget/kvrsearchpannel.h"

#include "widget/kvrlayersearchwidget.h"
#include "widget/kvrpaneltitle.h"
#include "widget/kvrrenderwidget.h"
#include "widget/kvrrouteplanningwidget.h"
#include "widget/kvrsearchwidget.h"
#include "window/kvrglobals.h"

#include "ekfeature.h"

#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace KVR {

namespace {

// Adjacent literals join into one style sheet. Selected and hovered tabs share a picture, the
// others stay transparent.
const char* const kTabStyle =
    "QTabWidget{font-size:12px;font-weight:normal;font-family:'Microsoft YaHei';background-color:black;}"
    "QTabWidget::pane{border-top:1px solid rgb(216,216,216);}"
    "QTabBar::tab{border:0px;min-width:70px;min-height:25px;}"
    "QTabBar::tab:selected,QTabBar::tab:hover{border-image:url(:/Images/kvr_icon/ribbon/tab_selected.png);"
    "background:transparent;}"
    "QTabBar::tab:!selected{background:transparent;}";

} // namespace

KVRSearchPannel::KVRSearchPannel(QWidget* parent)
    : QWidget(parent)
    , m_pTitleButton(nullptr)
    , m_pLayout(new QVBoxLayout())
    , m_pSearchWidget(new KVRSearchWidget(this))
    , m_pLayerSearchWidget(nullptr)
    , m_pRoutePlanningWidget(new KVRRoutePlanningWidget(this))
    , m_pTabWidget(nullptr)
{
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    m_pLayerSearchWidget = new KVRLayerSearchWidget(this);
    m_pTitleButton = NewPanelTitleButton(QStringLiteral("搜索"), 26);

    m_pTabWidget = new QTabWidget(this);
    // The tab order matters to ShowRouteTab, which finds route planning by index 1. Inserting a
    // page also reparents it from the panel to the tab widget.
    m_pTabWidget->insertTab(0, m_pSearchWidget, QStringLiteral("地名搜索"));
    m_pTabWidget->insertTab(1, m_pRoutePlanningWidget, QStringLiteral("路径规划"));
    m_pTabWidget->insertTab(2, m_pLayerSearchWidget, QStringLiteral("图层内搜索"));
    m_pTabWidget->setObjectName(QStringLiteral("RibbonControlWidget_TabWidget"));
    m_pTabWidget->setStyleSheet(QString::fromUtf8(kTabStyle));
    // The pages' widest rows must not widen the left panel: it keeps the width the window gives it.
    m_pTabWidget->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    m_pLayout->addWidget(m_pTitleButton);
    m_pLayout->addWidget(m_pTabWidget);
    // The title button was created without passing a parent; installing the layout makes it a
    // child of this panel.
    setLayout(m_pLayout);

    // Signals are connected straight to the panel's signals, so listeners need not know the pages.
    // The layer search page forwards only its operation records, not features for my places.
    connect(m_pRoutePlanningWidget, &KVRRoutePlanningWidget::SignalAddFeatureToMyPlace, this,
            &KVRSearchPannel::SignalAddFeatureToMyPlace);
    connect(m_pRoutePlanningWidget, &KVRRoutePlanningWidget::SignalRecordUserOperation, this,
            &KVRSearchPannel::SignalRecordUserOperation);
    connect(m_pSearchWidget, &KVRSearchWidget::SignalAddFeatureToMyPlace, this,
            &KVRSearchPannel::SignalAddFeatureToMyPlace);
    connect(m_pSearchWidget, &KVRSearchWidget::SignalRecordUserOperation, this,
            &KVRSearchPannel::SignalRecordUserOperation);
    connect(m_pLayerSearchWidget, &KVRLayerSearchWidget::SignalRecordUserOperation, this,
            &KVRSearchPannel::SignalRecordUserOperation);
}

// Only the tab widget is passed as content to fold; the title button goes in separately. The state
// is stored before folding.
void KVRSearchPannel::SetCollapsed(bool bCollapse)
{
    m_bCollapsed = bCollapse;
    FoldPanel(this, m_pTitleButton, {m_pTabWidget}, bCollapse);
}

// All three pages receive the same pointer, and a null one is passed on unchecked.
void KVRSearchPannel::SetEngine(KVREngine* pEngine)
{
    m_pEngine = pEngine;
    m_pSearchWidget->SetEngine(pEngine);
    m_pLayerSearchWidget->SetEngine(pEngine);
    m_pRoutePlanningWidget->SetEngine(pEngine);
}

// Of the three pages, only route planning is given the render widget.
void KVRSearchPannel::SetRenderWidget(KVRRenderWidget* pRenderWidget)
{
    m_pRenderWidget = pRenderWidget;
    m_pRoutePlanningWidget->SetRenderWidget(pRenderWidget);
}

// Returns the page so that callers can switch to the tab and use it in one expression.
KVRRoutePlanningWidget* KVRSearchPannel::ShowRouteTab()
{
    // 1 is the index given to route planning in the constructor; change both together.
    if (m_pTabWidget->currentIndex() != 1)
        m_pTabWidget->setCurrentIndex(1);
    return m_pRoutePlanningWidget;
}

// The position is read when the slot runs, not when the menu opened, so a later change of the
// global would move the start point.
void KVRSearchPannel::SlotSetStartPoint()
{
    ShowRouteTab()->SlotSetStartPoint(g_pntRightMenuPosition);
}

// Counterpart of SlotSetStartPoint, reading the same global; the two points differ only if it
// changed between the calls.
void KVRSearchPannel::SlotSetEndPoint()
{
    ShowRouteTab()->SlotSetEndPoint(g_pntRightMenuPosition);
}

} // namespace KVR
