/*
 * Builds the ribbon's tab pages, then acts as the hub between them and the main window.
 * Construction runs in a fixed order: pages, signal relays, configured buttons, and last the
 * recording of tab changes. Requests and usage records travel upwards through signals chained to
 * the ribbon's own, while the scene tree, render widget and engine are handed down to the pages
 * that take them. Titles and pages are matched purely by position, so both lists must stay in
 * step.
 */
#include "widget/kvrribboncontrolwidget.h"

#include <QList>
#include <QTabWidget>
#include <QVBoxLayout>

#include "model/kvrimporttaskinfo.h"
#include "tool/kvroptionsconfigtool.h"
#include "widget/kvranalysistabwidget.h"
#include "widget/kvrbegintabwidget.h"
#include "widget/kvrbusinesstabwidget.h"
#include "widget/kvrcontroltabwidget.h"
#include "widget/kvrdatadownloadtabwidget.h"
#include "widget/kvrdataproccesstabwidget.h"
#include "widget/kvrhelptabwidget.h"
#include "widget/kvronlinemaptabwidget.h"
#include "widget/kvrribbontabwidget.h"
#include "widget/kvrviewcontroltabwidget.h"
#include "widget/kvrvivov3atabwidget.h"

namespace KVR {
namespace {

// Set on the tab widget, so it also reaches the pages inside it. The last rule picks tool buttons
// by their object name, not by their class.
const char* const kTabStyleSheet =
    "QTabWidget::pane{border:none;border-image:url(:/Images/kvr_icon/ribbon/bg2.png);}"
    "QTabBar::tab{border:none;width:80px;height:30px;font-weight:normal;font-family:'Microsoft YaHei';"
    "font-size:15px;}"
    "QTabWidget::tab-bar{border:none;left:25px;}"
    "QTabBar::tab:selected,QTabBar::tab:hover{border-image:url(:/Images/kvr_icon/ribbon/tab_selected.png);"
    "width:80px;height:30px;background:transparent;position:absolute;}"
    "QTabBar::tab:!selected{background:transparent;}"
    "QToolButton[objectName='KVRRibbonButton']{background:transparent;min-width:10px;height:55px;"
    "font-size:12px;font-weight:normal;font-family:'Microsoft YaHei';}";

} // namespace

// The titles serve twice: CreateTabs pairs them with the pages by index, and AddConfiguredButtons
// looks up a button's tab by its text. A renamed title therefore also changes which configured
// buttons find their tab.
KVRRibbonControlWidget::KVRRibbonControlWidget(QWidget* pMainWindow)
    : QWidget(pMainWindow)
    , m_pMainWindow(pMainWindow)
    , m_pTabWidget(new QTabWidget(this))
    , m_strTitles{QStringLiteral("开始"), QStringLiteral("在线地图"), QStringLiteral("编辑"), QStringLiteral("下载"),
                  QStringLiteral("工具"), QStringLiteral("分析"), QStringLiteral("场景"), QStringLiteral("视图"),
                  QStringLiteral("商务合作"), QStringLiteral("帮助")}
{
    setObjectName(QStringLiteral("KVRRibbonControlWidget"));
    m_pTabWidget->setObjectName(QStringLiteral("RibbonControlWidget_TabWidget"));
    m_pTabWidget->setStyleSheet(QLatin1String(kTabStyleSheet));
    m_pTabWidget->setUsesScrollButtons(true);
    m_pTabWidget->setTabsClosable(false);
    // The user can drag tabs, so after construction a tab's position need not match its index in
    // m_strTitles.
    m_pTabWidget->setMovable(true);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pTabWidget);

    // The pages must exist before configured buttons can be put on them. Both steps run before the
    // user can move a tab, while title index and tab position are still the same.
    CreateTabs();
    AddConfiguredButtons();
    // Connected only now, so adding the tabs records nothing.
    connect(m_pTabWidget, &QTabWidget::currentChanged, this, &KVRRibbonControlWidget::OnCurrentTabChanged);
    setFixedHeight(124);
}

// Each page receives the main window, but addTab then makes the page a child of the tab widget,
// which deletes it with the ribbon.
void KVRRibbonControlWidget::CreateTabs()
{
    m_pBeginTabWidget = new KVRBeginTabWidget(m_pMainWindow);
    m_pOnLineMapTabWidget = new KVROnLineMapTabWidget(m_pMainWindow);
    m_pControlTabWidget = new KVRControlTabWidget(m_pMainWindow);
    m_pDataDownloadTabWidget = new KVRDataDownloadTabWidget(m_pMainWindow);
    m_pDataProccessTabWidget = new KVRDataProccessTabWidget(m_pMainWindow);
    m_pAnalysisTabWidget = new KVRAnalysisTabWidget(m_pMainWindow);
    m_pVivov3ATabWidget = new KVRVivov3ATabWidget(m_pMainWindow);
    m_pViewControlTabWidget = new KVRViewControlTabWidget(m_pMainWindow);
    m_pBusinessTabWidget = new KVRBusinessTabWidget(m_pMainWindow);
    m_pHelpTabWidget = new KVRHelpTabWidget(m_pMainWindow);
    // Same order as m_strTitles: index 0 is the begin page under "开始", index 4 the data processing
    // page under "工具". A page inserted here needs its title at the same index.
    const QList<QWidget*> tabs{m_pBeginTabWidget,    m_pOnLineMapTabWidget,  m_pControlTabWidget,
                               m_pDataDownloadTabWidget, m_pDataProccessTabWidget, m_pAnalysisTabWidget,
                               m_pVivov3ATabWidget,  m_pViewControlTabWidget, m_pBusinessTabWidget,
                               m_pHelpTabWidget};
    for (int i = 0; i < tabs.size(); ++i)
        m_pTabWidget->addTab(tabs[i], m_strTitles[i]);
    // Must follow the addTab loop, because the relays find the pages by walking the tab widget.
    ConnectRelays();
}

// Chains signal to signal, so a page's request leaves as the ribbon's own and the main window need
// not know which page sent it.
void KVRRibbonControlWidget::ConnectRelays()
{
    // Every ribbon page's usage records go up as the ribbon's own.
    for (int i = 0; i < m_pTabWidget->count(); ++i) {
        // A page that does not derive from KVRRibbonTabWidget gives null here and is passed over.
        if (auto* page = qobject_cast<KVRRibbonTabWidget*>(m_pTabWidget->widget(i)))
            connect(page, &KVRRibbonTabWidget::SignalRecordUserOperation, this,
                    &KVRRibbonControlWidget::SignalRecordUserOperation);
    }

    connect(m_pControlTabWidget, &KVRControlTabWidget::SignalSetGUIEnabled, this,
            &KVRRibbonControlWidget::SignalSetGUIEnabled);
    connect(m_pControlTabWidget, &KVRControlTabWidget::SignalShowOperateDialog, this,
            &KVRRibbonControlWidget::SignalShowOperateDialog);
    // The only link between two pages: the edit tab's marker request goes straight to a slot of
    // the scene tab and does not pass through the ribbon's signals.
    connect(m_pControlTabWidget, &KVRControlTabWidget::SignalShowAddMarkerDialog, m_pVivov3ATabWidget,
            &KVRVivov3ATabWidget::SlotShowAddMarkerDialog);
    connect(m_pDataDownloadTabWidget, &KVRDataDownloadTabWidget::SignalSetGUIEnabled, this,
            &KVRRibbonControlWidget::SignalSetGUIEnabled);
    connect(m_pDataDownloadTabWidget, &KVRDataDownloadTabWidget::SignalShowOperateDialog, this,
            &KVRRibbonControlWidget::SignalShowOperateDialog);
    // Besides the dialog type, the ribbon's signal carries a KVRImportTaskInfo pointer. The relay
    // neither keeps nor frees it.
    connect(m_pDataDownloadTabWidget, &KVRDataDownloadTabWidget::SignalShowDataDownLoadDialog, this,
            &KVRRibbonControlWidget::SignalShowDataDownLoadDialog);
    connect(m_pDataProccessTabWidget, &KVRDataProccessTabWidget::SignalSetGUIEnabled, this,
            &KVRRibbonControlWidget::SignalSetGUIEnabled);
    connect(m_pAnalysisTabWidget, &KVRAnalysisTabWidget::SignalSetGUIEnabled, this,
            &KVRRibbonControlWidget::SignalSetGUIEnabled);
    connect(m_pAnalysisTabWidget, &KVRAnalysisTabWidget::SignalShowOperateDialog, this,
            &KVRRibbonControlWidget::SignalShowOperateDialog);
    connect(m_pVivov3ATabWidget, &KVRVivov3ATabWidget::SignalSetGUIEnabled, this,
            &KVRRibbonControlWidget::SignalSetGUIEnabled);
    connect(m_pVivov3ATabWidget, &KVRVivov3ATabWidget::SignalShowOperateDialog, this,
            &KVRRibbonControlWidget::SignalShowOperateDialog);
    connect(m_pBusinessTabWidget, &KVRBusinessTabWidget::SignalSetGUIEnabled, this,
            &KVRRibbonControlWidget::SignalSetGUIEnabled);
}

// Matches each configured item to a page by the tab title it names; the page then chooses or
// creates the group.
void KVRRibbonControlWidget::AddConfiguredButtons()
{
    QList<KVRCustomButtonItem> items;
    KVROptionsConfigTool().GetCustomButtonConfig(items);
    // An empty list leaves the tabs as they were built.
    if (items.isEmpty())
        return;
    // The Tools tab takes no configured buttons.
    const int nToolsIndex = m_strTitles.indexOf(QStringLiteral("工具"));
    for (const KVRCustomButtonItem& item : items) {
        const int nIndex = m_strTitles.indexOf(item.Tab);
        // indexOf compares the whole title and gives -1 when none is equal, so an item for an
        // unknown tab is dropped without notice. "帮助" gives 9 and is accepted, "工具" gives 4 and is
        // refused.
        if (nIndex < 0 || nIndex == nToolsIndex)
            continue;
        // Using a title index as a tab position holds only because no tab has been moved yet.
        // Calling this method later would need another lookup.
        if (auto* page = qobject_cast<KVRRibbonTabWidget*>(m_pTabWidget->widget(nIndex)))
            page->AddConfiguredButton(item);
    }
}

void KVRRibbonControlWidget::OnCurrentTabChanged(int nIndex)
{
    // The code is the position counted from one and padded to four digits: index 0 gives "0001",
    // index 9 gives "0010". With no current tab Qt sends -1, which gives "0000".
    emit SignalRecordUserOperation(QStringLiteral("%1").arg(nIndex + 1, 4, 10, QLatin1Char('0')), QString(), QString());
}

// The analysis, view, business and help pages are not given the tree.
void KVRRibbonControlWidget::SetSceneDataTreeWidget(KVRSceneDataTreeWidget* pTree)
{
    m_pBeginTabWidget->SetSceneDataTreeWidget(pTree);
    m_pOnLineMapTabWidget->SetSceneDataTreeWidget(pTree);
    m_pControlTabWidget->SetSceneDataTreeWidget(pTree);
    m_pDataDownloadTabWidget->SetSceneDataTreeWidget(pTree);
    m_pDataProccessTabWidget->SetSceneDataTreeWidget(pTree);
    m_pVivov3ATabWidget->SetSceneDataTreeWidget(pTree);
}

// Goes to the edit, download, tools and scene pages. A further page that needs the render widget
// must be added here.
void KVRRibbonControlWidget::SetRenderWidget(KVRRenderWidget* pRenderWidget)
{
    m_pControlTabWidget->SetRenderWidget(pRenderWidget);
    m_pDataDownloadTabWidget->SetRenderWidget(pRenderWidget);
    m_pDataProccessTabWidget->SetRenderWidget(pRenderWidget);
    m_pVivov3ATabWidget->SetRenderWidget(pRenderWidget);
}

// Every page except the help page gets the engine.
void KVRRibbonControlWidget::SetEngine(KVREngine* pEngine)
{
    m_pBeginTabWidget->SetEngine(pEngine);
    m_pOnLineMapTabWidget->SetEngine(pEngine);
    m_pControlTabWidget->SetEngine(pEngine);
    m_pDataDownloadTabWidget->SetEngine(pEngine);
    m_pDataProccessTabWidget->SetEngine(pEngine);
    m_pAnalysisTabWidget->SetEngine(pEngine);
    m_pVivov3ATabWidget->SetEngine(pEngine);
    m_pViewControlTabWidget->SetEngine(pEngine);
    m_pBusinessTabWidget->SetEngine(pEngine);
}

} // namespace KVR
