#include "widget/kvrviewcontroltabwidget.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QToolButton>

#include "engine/kvrengine.h"

namespace KVR {

KVRViewControlTabWidget::KVRViewControlTabWidget(QWidget* parent)
    : QWidget(parent)
    , m_pFullScreenButton(new QToolButton(this))
    , m_pSidebarButton(new QToolButton(this))
    , m_pLockVerticalViewButton(new QToolButton(this))
{
    m_pFullScreenButton->setText(QStringLiteral("地图全屏"));
    m_pSidebarButton->setText(QStringLiteral("侧栏"));
    m_pLockVerticalViewButton->setText(QStringLiteral("锁定垂直视角"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pFullScreenButton);
    layout->addWidget(m_pSidebarButton);
    layout->addWidget(m_pLockVerticalViewButton);
    layout->addStretch(1);
}

void KVRViewControlTabWidget::UpdateLockVerticalViewButton()
{
    if (!m_pEngine)
        return;
    m_pEngine->lockVerticalView = !m_pEngine->lockVerticalView;
    if (m_pEngine->lockVerticalView) {
        m_pLockVerticalViewButton->setText(QStringLiteral("解除视角锁定"));
        m_pLockVerticalViewButton->setDown(true);
        m_pLockVerticalViewButton->setIcon(QIcon(QStringLiteral(":/Images/kvr_icon/view/verticalview.png")));
    } else {
        m_pLockVerticalViewButton->setText(QStringLiteral("锁定垂直视角"));
        m_pLockVerticalViewButton->setDown(false);
        m_pLockVerticalViewButton->setIcon(QIcon(QStringLiteral(":/Images/kvr_icon/view/lockverticalview.png")));
    }
}

} // namespace KVR
