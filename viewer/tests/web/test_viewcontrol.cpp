// The view control on a real main window whose engine runs: full screen and back, split screens,
// the side panel and the interface lock while a tool dialog works.
#include "control/kvrviewcontrol.h"
#include "engine/kvrengine.h"
#include "widget/kvrglobecontextmenu.h"
#include "widget/kvrleftcontrolwidget.h"
#include "widget/kvrrenderwidget.h"
#include "widget/kvrribboncontrolwidget.h"
#include "widget/kvrviewcontroltabwidget.h"
#include "window/kvrmainwindow.h"

#include "ekglobe3dscene.h"
#include "ekhudpanel.h"
#include "ekworkspace.h"
#include "loopbackhttpserver.h"
#include "servicesini.h"
#include "tempappdata.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace KVR;

namespace {

// Notes whether rendering was paused at each show or hide of the widget it watches.
class PauseWatcher : public QObject
{
public:
    explicit PauseWatcher(KVREngine* engine)
        : m_engine(engine)
    {
    }
    // Qt delivers show and hide events during the switch itself, so the value read is the state at
    // that very moment. The base class returns false, which lets the event go on to the widget.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            pausedAtSwitch.append(m_engine->IsRenderPaused());
        return QObject::eventFilter(watched, event);
    }
    // One entry for each switch, in the order they happened.
    QList<bool> pausedAtSwitch;

private:
    KVREngine* m_engine;
};

// Runs a view control of its own against a real main window. Tests act through buttons and window
// signals, then read the state back from the window, the engine and the scene; m_records collects
// the operation records that go with it.
class ViewControl : public testing::Test
{
protected:
    void SetUp() override
    {
        // Written before the window exists, so that its services point at the local server from
        // the start.
        WriteServicesIni(m_server.BaseUrl());
        EKC::EKWorkSpace::SetGraphicsDeviceFactory(nullptr);
        m_window = std::make_unique<KVRMainWindow>();
        // Nothing here calls show(); the window has to appear by itself.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        // The engine comes up after the window. The ribbon and the control receive it only once it
        // is initialized.
        ASSERT_TRUE(QTest::qWaitFor([this] { return Engine()->IsInitialized(); }, 30000));
        // The ribbon's engine, as the window hands it over once the engine runs.
        Ribbon()->SetEngine(Engine());
        m_control.SetMainWindow(m_window.get());
        m_control.SetEngine(Engine());
        m_control.InitConnect();
        // Created last, so records made during start-up are not counted.
        m_records = std::make_unique<QSignalSpy>(m_window.get(), &KVRMainWindow::SignalRecordUserOperation);
    }

    // The spy goes before the window it watches. The window is destroyed here and not with the
    // members, so m_control, the server and the data folder still exist while it closes.
    void TearDown() override
    {
        m_records.reset();
        m_window.reset();
    }

    KVREngine* Engine() const { return m_window->GetEngine(); }
    KVRLeftControlWidget* LeftPanel() const { return m_window->GetLeftControlWidget(); }
    KVRRibbonControlWidget* Ribbon() const { return m_window->GetRibbonControlWidget(); }
    KVRViewControlTabWidget* ViewTab() const { return Ribbon()->m_pViewControlTabWidget; }
    QAction* FullScreenAction() { return m_window->GetGlobeContextMenu().fullScreen; }
    bool ToolBarVisible() const { return Engine()->hudToolBar->IsVisible(); }
    // The panel pointer can be null; that counts as no hint.
    bool EscHintVisible() const { return Engine()->hudEscPanel && Engine()->hudEscPanel->IsVisible(); }
    EKC::EKGlobe3DScene* Scene() const { return Engine()->scene; }

    // Entering goes through the ribbon button and leaving through the window's signal, so both
    // tests the connections made by InitConnect() and not just the control's methods.
    void EnterFullScreen() { ViewTab()->GetFullScreenButton()->click(); }
    void LeaveFullScreen() { emit m_window->SignalCancelFullScreen(); }
    // The operation codes recorded since the last call, comma-separated.
    std::string TakeRecords()
    {
        QStringList codes;
        for (const QList<QVariant>& record : *m_records) {
            // Checked for each record taken: view operations carry a code and two empty texts.
            EXPECT_EQ(record.value(1).toString(), QString());
            EXPECT_EQ(record.value(2).toString(), QString());
            codes << record.value(0).toString();
        }
        // Emptied so that the next call sees only what has happened since. Tests also call this
        // just to drop earlier records.
        m_records->clear();
        return codes.join(',').toStdString();
    }

    TestSupport::TempAppData m_appData;
    TestSupport::LoopbackHttpServer m_server;
    std::unique_ptr<KVRMainWindow> m_window;
    KVRViewControl m_control;
    std::unique_ptr<QSignalSpy> m_records;
};

} // namespace

TEST_F(ViewControl, StartsWithTheSidePanelShownAndItsButtonDown)
{
    EXPECT_TRUE(LeftPanel()->isVisible());
    // The button shows the panel's state by being held down, not by being checked.
    EXPECT_TRUE(ViewTab()->GetSidebarButton()->isDown());
    EXPECT_TRUE(ViewTab()->GetSidebarButton()->styleSheet().contains("view/sidebar.png"));
    EXPECT_FALSE(Engine()->IsRenderPaused());
}

TEST_F(ViewControl, FullScreenHidesThePanelsAndLeavingRestoresTheWindow)
{
    // Leaving must return to the state before, so both starting states are tried.
    const struct
    {
        const char* name;
        bool maximised;
    } cases[] = {{"maximised", true}, {"normal", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.maximised) {
            m_window->showMaximized();
        } else {
            m_window->showNormal();
            m_window->setGeometry(60, 40, 900, 650);
        }
        // State changes of a window can arrive late; the geometry is read after they have settled.
        QTest::qWait(50);
        const QRect before = m_window->geometry();
        ASSERT_EQ(m_window->isMaximized(), c.maximised);
        TakeRecords();

        EnterFullScreen();
        EXPECT_TRUE(m_window->isFullScreen());
        EXPECT_TRUE(Engine()->fullScreen);
        EXPECT_FALSE(LeftPanel()->isVisible());
        EXPECT_FALSE(Ribbon()->isVisible());
        EXPECT_FALSE(ToolBarVisible());
        EXPECT_TRUE(EscHintVisible());
        EXPECT_TRUE(FullScreenAction()->isChecked());
        EXPECT_FALSE(Engine()->IsRenderPaused());
        EXPECT_EQ(TakeRecords(), "0138");

        LeaveFullScreen();
        QTest::qWait(50);
        EXPECT_FALSE(m_window->isFullScreen());
        EXPECT_EQ(m_window->isMaximized(), c.maximised);
        // The exact geometry is compared only for the normal window; the maximised one is judged
        // by its state.
        if (!c.maximised)
            EXPECT_EQ(m_window->geometry(), before);
        EXPECT_FALSE(Engine()->fullScreen);
        EXPECT_TRUE(LeftPanel()->isVisible());
        EXPECT_TRUE(Ribbon()->isVisible());
        EXPECT_TRUE(ToolBarVisible());
        EXPECT_FALSE(EscHintVisible());
        EXPECT_FALSE(FullScreenAction()->isChecked());
        EXPECT_FALSE(Engine()->IsRenderPaused());
        // Entering and leaving have different codes, 0138 and 0211, each recorded once.
        EXPECT_EQ(TakeRecords(), "0211");

        // A second Esc finds the window out of full screen already.
        const QRect after = m_window->geometry();
        LeaveFullScreen();
        EXPECT_EQ(TakeRecords(), "");
        EXPECT_EQ(m_window->geometry(), after);
        EXPECT_EQ(m_window->isMaximized(), c.maximised);
    }
}

TEST_F(ViewControl, AToolBarHiddenBeforeFullScreenStaysHidden)
{
    // Leaving full screen restores the tool bar's earlier state and does not simply show it, while
    // the side panel still comes back.
    Engine()->SetHudPanelToolBarVisible(false);
    EnterFullScreen();
    LeaveFullScreen();
    EXPECT_FALSE(ToolBarVisible());
    EXPECT_TRUE(LeftPanel()->isVisible());
}

TEST_F(ViewControl, SplitScreensGoFullScreenInStereoAndLeavingSwitchesStereoOff)
{
    const struct
    {
        const char* slot;
        int mode;
    } cases[] = {{"SlotSplitScreenLeftAndRight", 2}, {"SlotSplitScreenUpAndDown", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        TakeRecords();
        // The slot is looked up by name at run time, so renaming it fails here and not in the
        // compiler.
        ASSERT_TRUE(QMetaObject::invokeMethod(&m_control, c.slot));
        EXPECT_TRUE(m_window->isFullScreen());
        EXPECT_TRUE(Scene()->IsStereoEnable());
        EXPECT_EQ(Scene()->GetStereoMode(), c.mode);
        EXPECT_FALSE(Engine()->IsRenderPaused());
        // The same code as for the full screen button. The 0211 from leaving is dropped by
        // TakeRecords() at the start of the next pass.
        EXPECT_EQ(TakeRecords(), "0138");

        LeaveFullScreen();
        EXPECT_FALSE(Scene()->IsStereoEnable());
        // Leaving puts the mode at 3 whatever it was: the left and right case goes from 2 back to
        // 3.
        EXPECT_EQ(Scene()->GetStereoMode(), 3);
        EXPECT_FALSE(m_window->isFullScreen());
    }

    // With stereo already on, a split screen changes nothing.
    Scene()->SetStereoEnable(true);
    // Mode 2 differs from the 3 that the up and down slot would set, so an unwanted change would
    // be seen.
    Scene()->SetStereoMode(2);
    TakeRecords();
    ASSERT_TRUE(QMetaObject::invokeMethod(&m_control, "SlotSplitScreenUpAndDown"));
    EXPECT_FALSE(m_window->isFullScreen());
    EXPECT_EQ(Scene()->GetStereoMode(), 2);
    EXPECT_EQ(TakeRecords(), "");
    EXPECT_FALSE(Engine()->IsRenderPaused());
}

TEST_F(ViewControl, RenderingIsPausedWhileThePanelsChange)
{
    PauseWatcher watcher(Engine());
    LeftPanel()->installEventFilter(&watcher);
    EnterFullScreen();
    LeaveFullScreen();
    ViewTab()->GetSidebarButton()->click();
    ViewTab()->GetSidebarButton()->click();
    LeftPanel()->removeEventFilter(&watcher);

    // Four switches of the panel: hidden by full screen, shown on leaving, hidden by the first
    // click, shown by the second. Rendering must be paused at each of them and run again at the
    // end.
    EXPECT_EQ(watcher.pausedAtSwitch, (QList<bool>{true, true, true, true}));
    EXPECT_FALSE(Engine()->IsRenderPaused());
}

TEST_F(ViewControl, EachSideBarClickTogglesThePanelAndRecordsOnce)
{
    QToolButton* button = ViewTab()->GetSidebarButton();
    // The panel starts out shown, so the first click hides it. The third click shows that hiding
    // works again after a full round.
    const bool shownAfter[] = {false, true, false};
    for (bool shown : shownAfter) {
        SCOPED_TRACE(shown ? "shown" : "hidden");
        button->click();
        EXPECT_EQ(LeftPanel()->isVisible(), shown);
        // click() releases the button before it emits clicked, so a button that is down afterwards
        // was put down by the reaction to the click.
        EXPECT_EQ(button->isDown(), shown);
        EXPECT_EQ(TakeRecords(), "0145");
    }
}

TEST_F(ViewControl, ADisabledInterfaceKeepsItsPanelsAndRefreshesTheLockButton)
{
    QToolButton* lockButton = ViewTab()->GetLockVerticalViewButton();
    const struct
    {
        const char* name;
        bool lock;
        const char* lockText;
    } cases[] = {{"unlocked", false, "锁定垂直视角"}, {"locked", true, "解除视角锁定"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The lock changed behind the button's back: the switch shows it again.
        Engine()->lockVerticalView = c.lock;
        // Text and down state are both set wrong on purpose; only a refresh from lockVerticalView
        // can make the checks below pass.
        lockButton->setText("stale");
        lockButton->setDown(!c.lock);

        emit m_window->SignalGUIEnabled(false);
        EXPECT_FALSE(Ribbon()->isEnabled());
        EXPECT_FALSE(LeftPanel()->isEnabled());
        EXPECT_TRUE(LeftPanel()->isVisible());
        EXPECT_TRUE(ViewTab()->GetSidebarButton()->isDown());
        EXPECT_FALSE(ToolBarVisible());
        // Disabling the interface only redraws the button; the lock itself keeps its value.
        EXPECT_EQ(Engine()->lockVerticalView, c.lock);
        EXPECT_EQ(lockButton->text().toStdString(), c.lockText);
        EXPECT_EQ(lockButton->isDown(), c.lock);

        // Enabling shows the tool bar even when it was hidden before.
        Engine()->SetHudPanelToolBarVisible(false);
        emit m_window->SignalGUIEnabled(true);
        EXPECT_TRUE(Ribbon()->isEnabled());
        EXPECT_TRUE(LeftPanel()->isEnabled());
        EXPECT_TRUE(LeftPanel()->isVisible());
        EXPECT_TRUE(ToolBarVisible());
        EXPECT_EQ(Engine()->lockVerticalView, c.lock);
        EXPECT_FALSE(Engine()->IsRenderPaused());
        // Neither disabling nor enabling counts as a user operation.
        EXPECT_EQ(TakeRecords(), "");
    }
}

TEST_F(ViewControl, AHiddenSidePanelStaysHiddenAndUntouchedWhileTheInterfaceIsDisabled)
{
    QToolButton* button = ViewTab()->GetSidebarButton();
    button->click();
    ASSERT_FALSE(LeftPanel()->isVisible());
    // An empty style sheet serves as a marker: any refresh of the button would set its icon again
    // and be noticed below.
    button->setStyleSheet(QString());

    for (bool enabled : {false, true}) {
        SCOPED_TRACE(enabled ? "enable" : "disable");
        emit m_window->SignalGUIEnabled(enabled);
        EXPECT_FALSE(LeftPanel()->isVisible());
        // Unlike a panel that is shown, a hidden one is not even disabled along with the ribbon.
        EXPECT_TRUE(LeftPanel()->isEnabled());
        EXPECT_FALSE(button->isDown());
        EXPECT_EQ(button->styleSheet(), QString());
        EXPECT_EQ(Ribbon()->isEnabled(), enabled);
        EXPECT_EQ(ToolBarVisible(), enabled);
    }
    // The next click still shows it.
    button->click();
    EXPECT_TRUE(LeftPanel()->isVisible());
}
