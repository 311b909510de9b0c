#include "widget/kvrribbontabwidget.h"

#include <QHBoxLayout>
#include <QSplitter>
#include <QSplitterHandle>

#include "widget/kvrribbontabgroupwidget.h"

namespace KVR {

KVRRibbonTabWidget::KVRRibbonTabWidget(QWidget* parent)
    : QWidget(parent)
{
    m_pMainLayout = new QHBoxLayout(this);
    m_pMainLayout->setSpacing(0);
    m_pMainLayout->setContentsMargins(0, 0, 0, 0);
    m_pSplitter = new QSplitter(Qt::Horizontal, this);
    m_pSplitter->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pSplitter->setStyleSheet(QStringLiteral("QSplitter::handle { background-color: #a2a2a2 }"));
    m_pSplitter->setHandleWidth(1);
    m_pMainLayout->addWidget(m_pSplitter);
    setFixedHeight(98);
}

void KVRRibbonTabWidget::AddGroup(KVRRibbonTabGroupWidget* pGroup)
{
    m_pSplitter->addWidget(pGroup);
}

void KVRRibbonTabWidget::FinishGroups()
{
    m_pMainLayout->addStretch();
    // Handle 0 is the hidden one before the first group; the others lie between groups.
    for (int i = 0; i < m_pSplitter->count(); ++i) {
        QSplitterHandle* handle = m_pSplitter->handle(i);
        handle->setEnabled(false);
        handle->setFixedWidth(1);
    }
}

void KVRRibbonTabWidget::RemoveAllGroups()
{
    while (m_pSplitter->count() > 0) {
        QWidget* widget = m_pSplitter->widget(0);
        if (auto* group = qobject_cast<KVRRibbonTabGroupWidget*>(widget))
            group->ClearGroup();
        delete widget;
    }
}

} // namespace KVR
