// The Start tab: the account button's looks, logging out, the refresh before the user centre,
// the login dialog after a failed automatic login, the options dialog's record and the loaders.
#include "dialog/kvrlogindialog.h"
#include "ribbonbuttonlookup.h"
#include "dialog/kvroptionssetdialog.h"
#include "dialog/kvruserattributedialog.h"
#include "tool/kvrlayertool.h"
#include "tool/kvrterraintool.h"
#include "widget/kvrbegintabwidget.h"
#include "widget/kvrribbonbutton.h"
#include "widget/kvrribbonstylesheets.h"
#include "window/kvrglobals.h"

#include "dialogprobe.h"
#include "scenetreefixture.h"

#include <QLabel>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace KVR;

namespace {

// The account lives in globals that outlast a test, so a login left behind would change the start
// state of the next one.
void ForgetAccount()
{
    g_bLoggedIn = false;
    g_strUserName.clear();
    g_strPassword.clear();
    g_strUserToken.clear();
}

class BeginTab : public SceneTreeTest::SceneTreeTest
{
protected:
    void SetUp() override
    {
        SceneTreeTest::SetUp();
        // Keeps only the operation code of each record; the other two arguments are dropped.
        QObject::connect(&tab, &KVRBeginTabWidget::SignalRecordUserOperation,
                         [this](const QString& operation, const QString&, const QString&) { tabRecords << operation; });
    }
    void TearDown() override
    {
        ForgetAccount();
        SceneTreeTest::TearDown();
    }

    // Declared before the tab, whose parent it is. Members are destroyed in reverse order, so the
    // tab leaves its parent first; the other way round the window would delete a child that is a
    // member and not on the heap.
    QWidget mainWindow;
    KVRBeginTabWidget tab{&mainWindow};
    QStringList tabRecords;
};

} // namespace

TEST_F(BeginTab, AccountButtonLooksFollowTheLoginState)
{
    // The button is found by its text, and the text changes with the login state. The pointer is
    // therefore fetched once, while it still reads "用户".
    KVRRibbonButton* account = FindRibbonButton(&tab, QStringLiteral("用户"));
    ASSERT_NE(nullptr, account);
    const QString out = QStringLiteral(":/Images/kvr_icon/begin/loginfailure.png");
    const QString in = QStringLiteral(":/Images/kvr_icon/begin/login.png");
    // Before any status is set the button already has the logged-out icon, though its text is not
    // yet "登录".
    EXPECT_EQ(GetToolButtonStyleSheet(out), account->styleSheet());
    struct Case
    {
        bool login;
        const char* text;
        QString icon;
    };
    // Logging in a second time shows that the logged-out look does not stick.
    const Case cases[] = {{true, "在线", in}, {false, "登录", out}, {true, "在线", in}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        tab.SlotSetLoginStatus(c.login);
        EXPECT_EQ(c.login, g_bLoggedIn);
        EXPECT_EQ(QString::fromUtf8(c.text), account->text());
        EXPECT_EQ(GetToolButtonStyleSheet(c.icon), account->styleSheet());
    }
}

TEST_F(BeginTab, LogoutForgetsTheAccountAndTellsTheTree)
{
    tab.SetSceneDataTreeWidget(tree.get());
    tab.SlotSetLoginStatus(true);
    // Gives the tree a logged-in status and a user name first, so the last check looks at the node
    // after a login and not at an untouched one.
    tab.SlotSetCloudLayerNodeStatus(1, "u");
    g_strUserName = "u";
    g_strPassword = "p";
    g_strUserToken = "t";
    // The same slot that sets the state also has to empty the name, the password and the token;
    // nothing else in the test clears them before the checks.
    tab.SlotSetLoginStatus(false);
    EXPECT_FALSE(g_bLoggedIn);
    EXPECT_TRUE(g_strUserName.isEmpty());
    EXPECT_TRUE(g_strPassword.isEmpty());
    EXPECT_TRUE(g_strUserToken.isEmpty());
    EXPECT_EQ(QString::fromUtf8("我的地标"), tree->GetMyPlaceItem()->text(0));
}

TEST_F(BeginTab, FailedRefreshOpensNoUserCentreAndRecordsNothing)
{
    // Before the engine has started the button does nothing at all.
    tab.SlotSetLoginStatus(true);
    // Name and password are filled in, so a missing account cannot be what stops the click.
    g_strUserName = "u";
    g_strPassword = "p";
    FindRibbonButton(&tab, QStringLiteral("在线"))->click();
    EXPECT_TRUE(prompts.isEmpty());

    // No service is configured, so the login cannot be refreshed.
    tab.SetEngine(&engine);
    FindRibbonButton(&tab, QStringLiteral("在线"))->click();
    // One prompt after two clicks: it belongs to the second, as the first left the list empty.
    ASSERT_EQ(1, prompts.size());
    EXPECT_EQ(QString::fromUtf8("呃，有情况"), prompts[0].title);
    EXPECT_EQ(QString::fromUtf8("网络君好像挂了，等会再试试看！"), prompts[0].text);
    EXPECT_TRUE(mainWindow.findChildren<KVRUserAttributeDialog*>().isEmpty());
    EXPECT_TRUE(tabRecords.isEmpty());
    // A refresh that fails does not log the user out.
    EXPECT_TRUE(g_bLoggedIn);
}

TEST_F(BeginTab, LoginDialogShowsTheErrorOfTheFailedLogin)
{
    tab.SetEngine(&engine);
    // The error texts the dialog may show. Labels are filtered by this list, so its ordinary
    // captions do not count as errors.
    const QStringList errors{"用户名不存在", "密码错误", "服务器错误, 请尝试重新登录", "登录超时, 请尝试重新登录"};
    struct Case
    {
        int result;
        const char* error; // empty: no error line
    };
    const Case cases[] = {{4, "密码错误"}, {1, ""}, {0, ""}, {6, "登录超时, 请尝试重新登录"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        QStringList shown;
        bool opened = false;
        // Has to be set up before the slot runs, because a modal dialog holds the caller until it
        // is closed. The dialog pointer may be null, which the cast and the loop both allow for.
        InspectAndRejectNextModal([&](QDialog* dialog) {
            opened = qobject_cast<KVRLogInDialog*>(dialog) && dialog->parentWidget() == &tab;
            for (QLabel* label : dialog ? dialog->findChildren<QLabel*>() : QList<QLabel*>())
                if (label->isVisibleTo(dialog) && errors.contains(label->text()))
                    shown << label->text();
        });
        tab.SlotLogInEx(c.result);
        EXPECT_TRUE(opened);
        // The first character decides: an empty text expects an empty list, not a list holding one
        // empty string.
        EXPECT_EQ(*c.error ? QStringList{QString::fromUtf8(c.error)} : QStringList(), shown);
    }
}

TEST_F(BeginTab, LoadersAskTheTreeWithTheirFilters)
{
    QSignalSpy layers(&tab, &KVRBeginTabWidget::SignalAddLayerByFilter);
    QSignalSpy terrains(&tab, &KVRBeginTabWidget::SignalAddTerrianByFilter);
    FindRibbonButton(&tab, QStringLiteral("加载图层"))->click();
    FindRibbonButton(&tab, QStringLiteral("加载地形"))->click();
    ASSERT_EQ(1, layers.size());
    // Compares both signal arguments at once, the file filter and the title. The tab only asks by
    // signal; the expected filters come from the tools themselves.
    EXPECT_EQ((QList<QVariant>{KVRLayerTool::GetSupportedFileFilter(), QStringLiteral("打开")}), layers[0]);
    ASSERT_EQ(1, terrains.size());
    EXPECT_EQ((QList<QVariant>{KVRTerrainTool::GetFileFilter(), QStringLiteral("打开")}), terrains[0]);
}

class BeginTabOptions : public StartedEngine
{
};

TEST_F(BeginTabOptions, OptionsDialogRecordsHoweverItCloses)
{
    engine.InitUserOptionsSet();
    QWidget mainWindow;
    KVRBeginTabWidget tab(&mainWindow);
    QSignalSpy records(&tab, &KVRBeginTabWidget::SignalRecordUserOperation);
    // Nothing before the engine has started.
    FindRibbonButton(&tab, QStringLiteral("选项设置"))->click();
    EXPECT_EQ(0, records.size());

    tab.SetEngine(&engine);
    bool opened = false;
    // The dialog is rejected, not accepted, so the record checked below is the one left by a
    // cancelled dialog.
    InspectAndRejectNextModal([&](QDialog* dialog) { opened = qobject_cast<KVROptionsSetDialog*>(dialog); });
    FindRibbonButton(&tab, QStringLiteral("选项设置"))->click();
    EXPECT_TRUE(opened);
    ASSERT_EQ(1, records.size());
    EXPECT_EQ((QList<QVariant>{"0051", "", ""}), records[0]);
    // Runs the pending deferred deletes while the tab, its window and the engine still exist.
    RunDeferredDeletes();
}
