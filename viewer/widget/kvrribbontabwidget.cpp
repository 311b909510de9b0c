/*
 * Holds the button groups of one tab page in a splitter whose handles serve as thin separators.
 * Pages add their groups and then call FinishGroups; buttons from the remote list may come later
 * and join a group by title. A configured button carries its own address, login type and usage
 * code, which OpenConfiguredPage reads back from the sender when the button is released.
 */
#include "widget/kvrribbontabwidget.h"

#include <QHBoxLayout>
#include <QSplitter>
#include <QSplitterHandle>

#include "tool/kvronlinesettings.h"
#include "tool/kvroptionsconfigtool.h"
#include "tool/kvrrc4cipher.h"
#include "tool/kvrweblink.h"
#include "widget/kvrribbonbutton.h"
#include "widget/kvrribbonstylesheets.h"
#include "widget/kvrribbontabgroupwidget.h"
#include "window/kvrglobals.h"

namespace KVR {

KVRRibbonTabWidget::KVRRibbonTabWidget(QWidget* parent)
    : QWidget(parent)
{
    m_pMainLayout = new QHBoxLayout(this);
    m_pMainLayout->setSpacing(0);
    m_pMainLayout->setContentsMargins(0, 0, 0, 0);
    m_pSplitter = new QSplitter(Qt::Horizontal, this);
    // The fixed policy keeps the splitter at its preferred size, so the stretch from FinishGroups
    // takes the remaining width.
    m_pSplitter->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pSplitter->setStyleSheet(QStringLiteral("QSplitter::handle { background-color: #a2a2a2 }"));
    m_pSplitter->setHandleWidth(1);
    m_pMainLayout->addWidget(m_pSplitter);
    setFixedHeight(98);
}

void KVRRibbonTabWidget::AddGroup(KVRRibbonTabGroupWidget* pGroup)
{
    // The splitter becomes the group's parent and deletes it with the page.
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
    // Deleting a widget also takes it out of the splitter, so the next one moves to index 0 and
    // the count falls until the loop ends.
    while (m_pSplitter->count() > 0) {
        QWidget* widget = m_pSplitter->widget(0);
        if (auto* group = qobject_cast<KVRRibbonTabGroupWidget*>(widget))
            group->ClearGroup();
        delete widget;
    }
}

void KVRRibbonTabWidget::AddConfiguredButton(const KVRCustomButtonItem& item)
{
    KVRRibbonTabGroupWidget* group = nullptr;
    // The first group with exactly this title wins.
    for (int i = 0; i < m_pSplitter->count() && !group; ++i) {
        auto* candidate = qobject_cast<KVRRibbonTabGroupWidget*>(m_pSplitter->widget(i));
        if (candidate && candidate->GetTitle() == item.Group)
            group = candidate;
    }

    QString strIconPath;
    KVROptionsConfigTool().GetIconData(item.Icon, strIconPath);
    // The icon path stays empty because the picture comes from the style sheet as a background
    // image.
    auto* button = new KVRCustomRibbonButton(item.Name, QString(), nullptr);
    button->setToolTip(item.Tip);
    button->setStyleSheet(GetToolButtonStyleSheet(strIconPath));
    // Kept on the button because the shared slot has no other way to know which item was clicked.
    button->m_strUrl = item.URL;
    button->m_strStatisticCode = item.StatisticCode;
    button->m_nLoginInfoType = item.LoginInfoType;

    if (!group) {
        // Appended after FinishGroups, so its handle stays enabled.
        group = new KVRRibbonTabGroupWidget(item.Group);
        // Once in the splitter, the new group is found by its title, so a second item with the
        // same group name joins it.
        AddGroup(group);
    }
    group->AddButton(button);
    connect(button, &KVRCustomRibbonButton::released, this, &KVRRibbonTabWidget::OpenConfiguredPage);
}

namespace {

// The account goes along only to allow-listed https hosts (see KVRWebLink), and the enciphered
// form only under a configured key: RC4 with an empty key enciphers nothing.
QUrl ConfiguredPageAddress(const QUrl& address, int nLoginInfoType)
{
    if (nLoginInfoType == 1)
        return KVRWebLink::WithLoginToken(address, g_strUserToken);
    // Type 0 and any unknown type leave the address without account data.
    if (nLoginInfoType != 2)
        return address;
    const QString key = KVROnlineSettings::WebPageKey();
    if (key.isEmpty())
        return address;
    return KVRWebLink::WithAccountItems(address, {{QStringLiteral("username"), EncryptRC4ToHex(g_strUserName, key)},
                                                  {QStringLiteral("password"), EncryptRC4ToHex(g_strPassword, key)}});
}

} // namespace

void KVRRibbonTabWidget::OpenConfiguredPage()
{
    // sender() is set only while a signal is being delivered, so a direct call ends here without
    // effect.
    auto* button = qobject_cast<KVRCustomRibbonButton*>(sender());
    if (!button)
        return;
    const QUrl address = KVRWebLink::PageAddress(button->m_strUrl);
    // An empty address is passed on as it is, without account data. The usage record below is sent
    // in either case.
    KVRWebLink::OpenAddress(address.isEmpty() ? address : ConfiguredPageAddress(address, button->m_nLoginInfoType));
    emit SignalRecordUserOperation(button->m_strStatisticCode, QString(), QString());
}

} // namespace KVR
