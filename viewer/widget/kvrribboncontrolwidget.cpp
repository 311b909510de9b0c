#include "widget/kvrribboncontrolwidget.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include "widget/kvranalysistabwidget.h"
#include "widget/kvrbegintabwidget.h"
#include "widget/kvrdatadownloadtabwidget.h"
#include "widget/kvrdataproccesstabwidget.h"
#include "widget/kvrviewcontroltabwidget.h"
#include "widget/kvrvivov3atabwidget.h"

namespace KVR {

KVRRibbonControlWidget::KVRRibbonControlWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("KVRRibbonControlWidget"));
    setFixedHeight(124);
    auto* tabs = new QTabWidget(this);
    m_pBeginTabWidget = new KVRBeginTabWidget(tabs);
    m_pDataDownloadTabWidget = new KVRDataDownloadTabWidget(tabs);
    m_pDataProccessTabWidget = new KVRDataProccessTabWidget(tabs);
    m_pAnalysisTabWidget = new KVRAnalysisTabWidget(tabs);
    m_pVivov3ATabWidget = new KVRVivov3ATabWidget(tabs);
    m_pViewControlTabWidget = new KVRViewControlTabWidget(tabs);
    tabs->addTab(m_pBeginTabWidget, QStringLiteral("开始"));
    tabs->addTab(m_pDataDownloadTabWidget, QStringLiteral("下载"));
    tabs->addTab(m_pDataProccessTabWidget, QStringLiteral("工具"));
    tabs->addTab(m_pAnalysisTabWidget, QStringLiteral("分析"));
    tabs->addTab(m_pVivov3ATabWidget, QStringLiteral("场景"));
    tabs->addTab(m_pViewControlTabWidget, QStringLiteral("视图"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabs);

    connect(m_pVivov3ATabWidget, &KVRVivov3ATabWidget::SignalShowOperateDialog, this,
            &KVRRibbonControlWidget::SignalShowOperateDialog);
}

void KVRRibbonControlWidget::SetSceneDataTreeWidget(KVRSceneDataTreeWidget* pTree)
{
    m_pBeginTabWidget->SetSceneDataTreeWidget(pTree);
    m_pDataDownloadTabWidget->SetSceneDataTreeWidget(pTree);
}

void KVRRibbonControlWidget::SetRenderWidget(KVRRenderWidget* pRenderWidget)
{
    m_pDataDownloadTabWidget->SetRenderWidget(pRenderWidget);
    m_pDataProccessTabWidget->SetRenderWidget(pRenderWidget);
}

void KVRRibbonControlWidget::SetEngine(KVREngine* pEngine)
{
    m_pBeginTabWidget->SetEngine(pEngine);
    m_pDataDownloadTabWidget->SetEngine(pEngine);
    m_pDataProccessTabWidget->SetEngine(pEngine);
    m_pAnalysisTabWidget->SetEngine(pEngine);
    m_pVivov3ATabWidget->SetEngine(pEngine);
    m_pViewControlTabWidget->SetEngine(pEngine);
}

} // namespace KVR
