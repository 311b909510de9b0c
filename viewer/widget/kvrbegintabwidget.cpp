#include "widget/kvrbegintabwidget.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QToolButton>

#include "window/kvrglobals.h"

namespace KVR {

KVRBeginTabWidget::KVRBeginTabWidget(QWidget* parent)
    : QWidget(parent)
    , m_pAccountButton(new QToolButton(this))
{
    m_pAccountButton->setText(QStringLiteral("登录"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pAccountButton);
    layout->addStretch(1);
}

void KVRBeginTabWidget::SlotLogInEx(int) {}

void KVRBeginTabWidget::SlotSetLoginStatus(bool bLogin)
{
    g_bLoggedIn = bLogin;
    if (bLogin) {
        m_pAccountButton->setText(QStringLiteral("在线"));
        m_pAccountButton->setIcon(QIcon(QStringLiteral(":/Images/kvr_icon/begin/login.png")));
    } else {
        m_pAccountButton->setText(QStringLiteral("登录"));
        m_pAccountButton->setIcon(QIcon(QStringLiteral(":/Images/kvr_icon/begin/loginfailure.png")));
    }
}

} // namespace KVR
