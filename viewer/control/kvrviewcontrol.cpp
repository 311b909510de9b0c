/*
 * Switches the main window between its normal layout, full screen and split screen, and shows or
 * hides the sidebar. InitConnect ties the buttons and window signals to the slots, and needs the
 * engine and main window to be set first. Entering full screen saves the window and HUD tool bar
 * state that SlotCancelFullScreen puts back; split screen is built on full screen and ends with
 * it.
 */
#include "control/kvrviewcontrol.h"

#include <QAction>
#include <QToolButton>

#include "ekglobe3dscene.h"
#include "ekhudpanel.h"
#include "engine/kvrengine.h"
#include "widget/kvrleftcontrolwidget.h"
#include "widget/kvrribboncontrolwidget.h"
#include "widget/kvrviewcontroltabwidget.h"
#include "window/kvrmainwindow.h"

namespace KVR {
namespace {

// Hovering changes only the background colour and keeps the icon. The pressed rule replaces the
// whole background, so it has to name the icon again.
const char kSidebarButtonStyle[] =
    "QToolButton{background:url(:/Images/kvr_icon/view/sidebar.png) top center no-repeat;border:0px;"
    "padding-top: 26px;margin-top:3px;}QToolButton:hover{background-color:#c4c4c4;}"
    "QToolButton:pressed{background:#c4c4c4 url(:/Images/kvr_icon/view/sidebar.png)top center no-repeat;}";

} // namespace

// m_bSidebarHidden starts as true so that the first SwitchSidebar call, made by InitConnect, shows
// the sidebar.
KVRViewControl::KVRViewControl(QObject* parent)
    : QObject(parent)
    , m_bWasMaximized(true)
    , m_bSidebarHidden(true)
    , m_bHudToolBarVisible(true)
    , m_pEngine(nullptr)
    , m_pMainWindow(nullptr)
{
}

void KVRViewControl::SetEngine(KVREngine* pEngine)
{
    m_pEngine = pEngine;
}

void KVRViewControl::SetMainWindow(KVRMainWindow* pMainWindow)
{
    m_pMainWindow = pMainWindow;
}

// Call this once. Qt would add a second set of connections on another call, and one click on the
// sidebar button would then switch it twice and change nothing.
void KVRViewControl::InitConnect()
{
    KVRViewControlTabWidget* viewTab = m_pMainWindow->GetRibbonControlWidget()->m_pViewControlTabWidget;
    connect(viewTab->GetFullScreenButton(), SIGNAL(clicked()), this, SLOT(SlotFullScreen()));
    connect(m_pMainWindow, SIGNAL(SignalCancelFullScreen()), this, SLOT(SlotCancelFullScreen()));
    connect(viewTab->GetSidebarButton(), SIGNAL(clicked()), this, SLOT(SlotSidebarControl()));
    connect(m_pMainWindow, SIGNAL(SignalGUIEnabled(bool)), this, SLOT(SlotSetGUIEnabled(bool)));
    connect(this, &KVRViewControl::SignalRecordUserOperation, m_pMainWindow,
            &KVRMainWindow::SignalRecordUserOperation);
    // Calls the helper, not the slot, so the first showing is not recorded as a user operation.
    SwitchSidebar();
}

// The flag decides the direction, not the widget's visibility; full screen hides the panel without
// touching the flag.
void KVRViewControl::SwitchSidebar()
{
    m_pEngine->SetRenderPaused(true);
    QToolButton* button = m_pMainWindow->GetRibbonControlWidget()->m_pViewControlTabWidget->GetSidebarButton();
    if (m_bSidebarHidden) {
        m_pMainWindow->GetLeftControlWidget()->show();
        m_bSidebarHidden = false;
        // clicked() arrives after Qt has released the button, so setting it down here keeps it
        // looking pressed while the sidebar is shown.
        button->setDown(true);
    } else {
        m_pMainWindow->GetLeftControlWidget()->hide();
        m_bSidebarHidden = true;
        button->setDown(false);
    }
    button->setStyleSheet(QString::fromLatin1(kSidebarButtonStyle));
    m_pEngine->SetRenderPaused(false);
}

void KVRViewControl::SlotSidebarControl()
{
    SwitchSidebar();
    Record(QStringLiteral("0145"));
}

void KVRViewControl::SlotFullScreen()
{
    m_pEngine->fullScreen = true;
    m_pEngine->SetRenderPaused(true);
    // Read before showFullScreen() changes the window state, as is the tool bar's visibility
    // before it is hidden below.
    m_bWasMaximized = m_pMainWindow->isMaximized();
    m_pMainWindow->GetLeftControlWidget()->hide();
    m_pMainWindow->GetRibbonControlWidget()->hide();
    m_bHudToolBarVisible = IsHudToolBarVisible();
    m_pEngine->SetHudPanelToolBarVisible(false);
    m_pEngine->SetHudPanelEscVisible(true);
    m_pMainWindow->showFullScreen();
    if (QAction* action = m_pMainWindow->GetGlobeContextMenu().fullScreen)
        action->setChecked(true);
    m_pEngine->SetRenderPaused(false);
    Record(QStringLiteral("0138"));
}

void KVRViewControl::SlotCancelFullScreen()
{
    // A cancel signal outside full screen changes nothing and records nothing.
    if (!m_pEngine->fullScreen)
        return;
    m_pEngine->SetRenderPaused(true);
    m_pMainWindow->GetLeftControlWidget()->show();
    m_pMainWindow->GetRibbonControlWidget()->show();
    m_pEngine->SetHudPanelToolBarVisible(m_bHudToolBarVisible);
    if (m_pEngine->window && m_pEngine->scene && m_pEngine->scene->IsStereoEnable()) {
        m_pEngine->scene->SetStereoMode(3);
        m_pEngine->scene->SetStereoEnable(false);
    }
    m_pEngine->SetHudPanelEscVisible(false);
    if (m_bWasMaximized)
        m_pMainWindow->showMaximized();
    else
        m_pMainWindow->showNormal();
    if (QAction* action = m_pMainWindow->GetGlobeContextMenu().fullScreen)
        action->setChecked(false);
    m_pEngine->SetRenderPaused(false);
    m_pEngine->fullScreen = false;
    Record(QStringLiteral("0211"));
}

void KVRViewControl::SlotSplitScreenLeftAndRight()
{
    SplitScreen(2);
}

void KVRViewControl::SlotSplitScreenUpAndDown()
{
    SplitScreen(3);
}

// Goes through SlotFullScreen, so a split also records the full-screen operation. While stereo is
// on, a request is ignored: to change from mode 2 to 3, full screen must be left first, which
// switches stereo off.
void KVRViewControl::SplitScreen(int nStereoMode)
{
    m_pEngine->SetRenderPaused(true);
    if (m_pEngine->window && m_pEngine->scene && !m_pEngine->scene->IsStereoEnable()) {
        SlotFullScreen();
        m_pEngine->scene->SetStereoEnable(true);
        m_pEngine->scene->SetStereoMode(nStereoMode);
    }
    m_pEngine->SetRenderPaused(false);
}

void KVRViewControl::SlotSetGUIEnabled(bool bEnabled)
{
    KVRRibbonControlWidget* ribbon = m_pMainWindow->GetRibbonControlWidget();
    if (ribbon->isVisible())
        ribbon->setEnabled(bEnabled);
    KVRLeftControlWidget* leftPanel = m_pMainWindow->GetLeftControlWidget();
    if (leftPanel->isVisible()) {
        leftPanel->setEnabled(bEnabled);
        // Flipping the flag first makes the toggle keep the current state. With the sidebar shown
        // the flag is false, becomes true here, and SwitchSidebar shows the panel again, sets the
        // flag back to false and renews the button's pressed look.
        m_bSidebarHidden = !m_bSidebarHidden;
        SwitchSidebar();
    }
    if (!bEnabled)
        m_bHudToolBarVisible = IsHudToolBarVisible();
    m_pEngine->SetHudPanelToolBarVisible(bEnabled);
    // Flipped, not set from bEnabled, so one disabling call and one enabling call together restore
    // it.
    m_pEngine->lockVerticalView = !m_pEngine->lockVerticalView;
    ribbon->m_pViewControlTabWidget->UpdateLockVerticalViewButton();
}

// An engine without a HUD tool bar counts as not visible.
bool KVRViewControl::IsHudToolBarVisible() const
{
    return m_pEngine->hudToolBar && m_pEngine->hudToolBar->IsVisible();
}

void KVRViewControl::Record(const QString& strOperation)
{
    emit SignalRecordUserOperation(strOperation, QString(), QString());
}

} // namespace KVR
