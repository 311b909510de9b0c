// The HUD tool bar's commands and their keyboard shortcuts, Esc and the full-screen toggle, on
// a window whose engine runs.
#include "ek3dwindow.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "ekrenderargs.h"
#include "engine/kvrengine.h"
#include "widget/kvrrenderwidget.h"
#include "widget/kvrribboncontrolwidget.h"
#include "widget/kvrviewcontroltabwidget.h"
#include "widget/kvrvivov3atabwidget.h"
#include "window/kvrmainwindow.h"

#include "mainwindowfixture.h"

#include <QSignalSpy>
#include <QToolButton>

using namespace KVR;
using EKC::EKEAction;

namespace {

// Sends button names and key presses to a main window with a running engine, then reads the
// outcome from the engine's state, the window's signals and the usage records. SetUp waits for the
// engine before it attaches the record spy, so the tests may use the engine, its window and its
// scene at once. The records collect over a whole test, and a test that compares them after
// several steps clears them first. TearDown drops the spy before the fixture's own TearDown runs.
class MainWindowHudTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(BuildAndWaitForEngine());
        m_records.reset(new QSignalSpy(m_window.get(), &KVRMainWindow::SignalRecordUserOperation));
    }
    void TearDown() override
    {
        m_records.reset();
        MainWindowFixture::TearDown();
    }

    KVREngine& Engine() { return *m_window->GetEngine(); }
    EKC::EKGlobe3DWindow& Window() { return *Engine().window; }
    // The first argument of each record signal is the operation code. The codes come in the order
    // they were emitted, and an empty list means nothing was recorded.
    QStringList Records() const
    {
        QStringList codes;
        for (const QList<QVariant>& record : *m_records)
            codes << record.at(0).toString();
        return codes;
    }

    std::unique_ptr<QSignalSpy> m_records;
};

} // namespace

// Names are matched with their case: "Navigate" and the empty name change nothing and record
// nothing, whatever action was active.
TEST_F(MainWindowHudTest, ButtonsSwitchTheActionAndRecordWhatTheyDid)
{
    struct Case
    {
        const char* button;
        EKEAction before;
        EKEAction after;
        QStringList records;
    };
    const Case cases[] = {
        {"navigate", EKC::EKEA_SELECT, EKC::EKEA_NONE, {"0208"}},
        {"select", EKC::EKEA_NONE, EKC::EKEA_SELECT, {"0209"}},
        {"Navigate", EKC::EKEA_SELECT, EKC::EKEA_SELECT, {}},
        {"", EKC::EKEA_DRAW_LINE, EKC::EKEA_DRAW_LINE, {}},
    };
    EKC::EKRenderArgs* args = Engine().scene->GetRenderArgs();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // The start action is set on the engine's window directly, and the records are cleared
        // after it, so only the click can account for what is compared.
        Window().SetAction(c.before);
        // Locked before every case, so an unlocked state afterwards comes from the click. Going
        // from no action to "select" must unlock, and the other three rows must leave the lock on.
        args->SetEditSelectLocked(true);
        m_records->clear();

        m_window->SlotRenderWidgetHudButtonClicked(c.button);

        EXPECT_EQ(c.after, Window().GetAction());
        EXPECT_EQ(c.records, Records());
        // Only selection releases the lock, so the picked object can change.
        EXPECT_EQ(c.after != EKC::EKEA_SELECT || c.before == EKC::EKEA_SELECT, args->IsEditSelectLocked());
    }
}

TEST_F(MainWindowHudTest, MarkerButtonSkipsTheNextSelectionAndStartsThePlacemark)
{
    // The connection ends with this object when the test body returns, so the lambda cannot write
    // to the dead list while the window is torn down.
    QObject context;
    QList<KVROperateDialogType> guides;
    QObject::connect(m_window->GetRibbonControlWidget()->m_pVivov3ATabWidget,
                     &KVRVivov3ATabWidget::SignalShowOperateDialog, &context,
                     [&guides](KVROperateDialogType type) { guides << type; });
    // Both start on the opposite of what is expected, so the checks below cannot pass by chance.
    Engine().skipNextSelect = false;
    Window().SetAction(EKC::EKEA_SELECT);

    m_window->SlotRenderWidgetHudButtonClicked("marker");

    EXPECT_TRUE(Engine().skipNextSelect);
    EXPECT_EQ(EKC::EKEA_NONE, Window().GetAction());
    EXPECT_EQ(19, Engine().pendingDrawKind);
    EXPECT_EQ(QList<KVROperateDialogType>{OperateAddMarker}, guides);
    // The marker button also ends on no action, but unlike "navigate" it must not record 0208.
    EXPECT_TRUE(Records().isEmpty());
}

// The same keys are tried with the tool bar hidden and then shown. Hidden, Alt with a digit goes
// out as an ordinary key combination; shown, the digits 1, 3 and 4 give the names marker, polygon
// and select.
TEST_F(MainWindowHudTest, AltDigitsAreTheToolBarShortcutsOnlyWhileItIsShown)
{
    // The engine's types are not Qt meta types: the signals are caught by hand.
    QObject context;
    QStringList shortcuts;
    int combined = 0;
    QObject::connect(m_window.get(), &KVRMainWindow::SignalToolbarShortCut, &context,
                     [&shortcuts](EKString name) { shortcuts << QString::fromUtf8(name.Cstr()); });
    QObject::connect(m_window.get(), &KVRMainWindow::SignalCtrlCombineKeyPress, &context,
                     [&combined](Qt::Key) { ++combined; });

    Engine().SetHudPanelToolBarVisible(false);
    Engine().skipNextSelect = false;
    QTest::keyClick(m_window.get(), Qt::Key_2, Qt::AltModifier);
    EXPECT_EQ(1, combined);
    EXPECT_TRUE(shortcuts.isEmpty());
    QTest::keyClick(m_window.get(), Qt::Key_1, Qt::AltModifier);
    // While the tool bar is hidden, Alt+1 must not start a placemark either.
    EXPECT_FALSE(Engine().skipNextSelect);

    Engine().SetHudPanelToolBarVisible(true);
    combined = 0;
    // Not shortcuts: other digits, other modifiers.
    QTest::keyClick(m_window.get(), Qt::Key_5, Qt::AltModifier);
    QTest::keyClick(m_window.get(), Qt::Key_1, Qt::AltModifier | Qt::ControlModifier);
    QTest::keyClick(m_window.get(), Qt::Key_1);
    // The count was set back to 0 above, so none of these three keys may go out as an ordinary
    // combination while the tool bar is shown.
    EXPECT_EQ(0, combined);
    EXPECT_TRUE(shortcuts.isEmpty());

    QTest::keyClick(m_window.get(), Qt::Key_1, Qt::AltModifier);
    EXPECT_EQ(QStringList{"marker"}, shortcuts);
    // The shortcut does what a click on the marker button does, beyond announcing its name.
    EXPECT_TRUE(Engine().skipNextSelect);
    EXPECT_EQ(19, Engine().pendingDrawKind);

    shortcuts.clear();
    m_records->clear();
    // Alt+1 left a placemark pending, so the action is put back to none to make the change to
    // selection visible.
    Window().SetAction(EKC::EKEA_NONE);
    QTest::keyClick(m_window.get(), Qt::Key_4, Qt::AltModifier);
    EXPECT_EQ(QStringList{"select"}, shortcuts);
    EXPECT_EQ(EKC::EKEA_SELECT, Window().GetAction());
    EXPECT_EQ(QStringList{"0209"}, Records());

    // In the 3D view the shortcut comes with the key's release.
    shortcuts.clear();
    QTest::keyClick(m_window->GetRenderWidget(), Qt::Key_3, Qt::AltModifier);
    EXPECT_EQ(QStringList{"polygon"}, shortcuts);
}

// The count runs on: each Escape adds exactly one signal, wherever the key arrives, so the view's
// key press is not reported twice.
TEST_F(MainWindowHudTest, EscapeEndsFullScreenFromTheWindowAndFromTheView)
{
    QSignalSpy cancel(m_window.get(), &KVRMainWindow::SignalCancelFullScreen);
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    EXPECT_EQ(1, cancel.count());
    QTest::keyClick(m_window->GetRenderWidget(), Qt::Key_Escape);
    EXPECT_EQ(2, cancel.count());
}

// Outside full screen the slot presses the View tab's own button. In full screen it leaves the
// button alone and just asks for the end of full screen.
TEST_F(MainWindowHudTest, FullScreenToggleGoesThroughTheViewTabOrEndsFullScreen)
{
    QToolButton* button = m_window->GetRibbonControlWidget()->m_pViewControlTabWidget->GetFullScreenButton();
    QSignalSpy clicked(button, &QToolButton::clicked);
    QSignalSpy cancel(m_window.get(), &KVRMainWindow::SignalCancelFullScreen);

    m_window->SlotSetFullScreen();
    EXPECT_EQ(1, clicked.count());
    EXPECT_EQ(0, cancel.count());

    m_window->showFullScreen();
    ASSERT_TRUE(m_window->isFullScreen());
    // The button's count stays at 1, so this second call did not go through the button.
    m_window->SlotSetFullScreen();
    EXPECT_EQ(1, clicked.count());
    EXPECT_EQ(1, cancel.count());
}
