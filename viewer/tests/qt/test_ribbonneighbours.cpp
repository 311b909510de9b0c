// The ribbon tabs the main window and its wiring reach: what each does on its own.
#include "widget/kvrbegintabwidget.h"
#include "widget/kvrdatadownloadtabwidget.h"
#include "widget/kvrribboncontrolwidget.h"
#include "widget/kvrvivov3atabwidget.h"
#include "window/kvrglobals.h"

#include "ek3dscene.h"
#include "enginefixture.h"
#include "scriptedprompts.h"

#include <QList>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace KVR;

namespace {

class RibbonNeighbours : public EngineTest::SceneTest
{
protected:
    // The login flag is a global and would carry over into the next test.
    void TearDown() override { g_bLoggedIn = false; }

    // The tab's button with this text, or null.
    static QToolButton* Button(QWidget* tab, const QString& text)
    {
        // Takes the first button whose text matches exactly, at any depth below the tab.
        for (QToolButton* button : tab->findChildren<QToolButton*>())
            if (button->text() == text)
                return button;
        return nullptr;
    }

    // Declared before the ribbon, its child, and so destroyed after it. In the other order the
    // parent would try to delete a member of the fixture.
    QWidget mainWindow;
    KVRRibbonControlWidget ribbon{&mainWindow};
};

} // namespace

TEST_F(RibbonNeighbours, PlacemarkButtonReturnsToNavigationAndAsksForTheGuideThroughTheRibbon)
{
    QList<KVROperateDialogType> asked;
    QObject::connect(&ribbon, &KVRRibbonControlWidget::SignalShowOperateDialog,
                     [&](KVROperateDialogType type) { asked.append(type); });

    // Before the engine has started nothing goes out.
    ribbon.m_pVivov3ATabWidget->SlotShowAddMarkerDialog();
    EXPECT_TRUE(asked.isEmpty());

    ribbon.SetEngine(&engine);
    // The three values are set away from the expected ones, so the checks below show that the slot
    // itself changed them.
    engine.window->SetAction(EKC::EKEA_SELECT);
    engine.pendingDrawKind = 0;
    engine.toolMode = 0;
    // Requests made while the engine was being set do not count.
    asked.clear();
    ribbon.m_pVivov3ATabWidget->SlotShowAddMarkerDialog();
    EXPECT_EQ(EKC::EKEA_NONE, engine.window->GetAction());
    EXPECT_EQ(19, engine.pendingDrawKind);
    EXPECT_EQ(1, engine.toolMode);
    EXPECT_EQ(QList<KVROperateDialogType>{OperateAddMarker}, asked);
}

TEST_F(RibbonNeighbours, AccountButtonFollowsTheLoginState)
{
    KVRBeginTabWidget* begin = ribbon.m_pBeginTabWidget;
    struct Case
    {
        bool login;
        const char* text;
    };
    // The state is switched in both directions, so a button that changes its text only once would
    // fail.
    const Case cases[] = {{true, "在线"}, {false, "登录"}, {true, "在线"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        begin->SlotSetLoginStatus(c.login);
        // The slot updates the global flag as well as the button.
        EXPECT_EQ(c.login, g_bLoggedIn);
        EXPECT_NE(nullptr, Button(begin, QString::fromUtf8(c.text)));
    }
}

TEST_F(RibbonNeighbours, DownloadTabHidesTerrainAndAsksForALoginFirst)
{
    KVRDataDownloadTabWidget* download = ribbon.m_pDataDownloadTabWidget;
    QToolButton* terrain = Button(download, QStringLiteral("谷歌地形(90米)"));
    ASSERT_NE(nullptr, terrain);
    // Visibility is asked relative to the tab, because the window itself is never shown.
    EXPECT_TRUE(terrain->isVisibleTo(download));
    download->HideTerrainDownloadButton();
    EXPECT_FALSE(terrain->isVisibleTo(download));

    ScriptedPrompts prompts;
    // Without a login the slot stops at a single notice.
    g_bLoggedIn = false;
    download->ShowDownloadAreaDialog();
    ASSERT_EQ(1, prompts.Requests().size());
    EXPECT_EQ(QStringLiteral("注意"), prompts.Requests()[0].title);
    EXPECT_EQ(QStringLiteral("请先登录才可进行数据下载"), prompts.Requests()[0].text);

    prompts.Clear();
    g_bLoggedIn = true;
    // The same call with a login raises no prompt, so the notice depends on the flag alone.
    download->ShowDownloadAreaDialog();
    EXPECT_TRUE(prompts.Requests().isEmpty());
}
