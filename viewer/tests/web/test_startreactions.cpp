// What the after-welcome sequence shows and does besides updating: the start-up tips and the
// reactions to the remote configuration.
#include "startsequencefixture.h"

#include "dialog/kvrvideocardtipsdialog.h"
#include "widget/kvrdatadownloadtabwidget.h"
#include "widget/kvrribboncontrolwidget.h"
#include "window/kvrstarttips.h"

#include "qtmessagerecorder.h"

#include <QToolButton>

using namespace KVR;

// Both tips share one dialog: the Intel renderer text and the Windows XP version each give one
// line of the same label.
TEST_F(StartSequenceTest, TipsShowTheGraphicsCardTipThenTheSystemTipWhileSwitchedOn)
{
    const QString drm = m_appData.Path() + "/drm";
    ASSERT_TRUE(QDir().mkpath(drm + "/card0"));
    QFile device(drm + "/card0/device");
    ASSERT_TRUE(device.open(QIODevice::WriteOnly));
    device.close();
    KVRSystemSources sources;
    sources.drmFolder = drm;
    // The word Intel in this text brings up the graphics card line.
    sources.glTexts = [] { return qMakePair(QString("4.6"), QString("Intel(R) UHD Graphics")); };
    KVRStartupInfoTool::SetSources(sources);
    // Version 5.1 lies below Windows 7 and brings up the system line, which quotes the name given
    // here.
    KVROperatingSystem::SetForTest(QOperatingSystemVersion(QOperatingSystemVersion::Windows, 5, 1), "Windows XP");
    ASSERT_NO_FATAL_FAILURE(BuildToWelcome());

    QStringList shown;
    // Reads the labels before closing. Without done(0) the modal dialog would hold up the
    // sequence, and StartDialog()->done(0) below would not return.
    ModalHandler<KVRVideoCardTipsDialog> tips([&shown](KVRVideoCardTipsDialog* dialog) {
        shown << LabelTexts(dialog);
        dialog->done(0);
    });
    g_bShowVideoCardTips = true;
    StartDialog()->done(0);
    EXPECT_EQ(1, tips.Count());
    const QString expected = QString::fromUtf8("您电脑是Intel的集成显卡，KVR运行可能会出现异情况！\n"
                                               "您当前的操作系统版本是: Windows XP, 建议使用Win7及以上系统，运行效果会更好。");
    EXPECT_TRUE(shown.contains(expected)) << shown.join('|').toStdString();
    EXPECT_TRUE(shown.contains(QString::fromUtf8("注意"))) << shown.join('|').toStdString();

    // Switched off, the same tips stay hidden.
    g_bShowVideoCardTips = false;
    // Runs the sequence again without a welcome page. The count covers the whole test, so it has
    // to stay at 1.
    m_window->SlotCloseStartDialog();
    QTest::qWait(100);
    EXPECT_EQ(1, tips.Count());
}

TEST_F(StartSequenceTest, RemoteConfigurationConnectsTheDataServerAndHidesTerrainDownloads)
{
    // Each value drives one reaction: ConnectToServer 1 leads to the call recorded below,
    // DataDownload 0 hides the terrain button.
    m_server.AddRoute("GET", "/Config/KVROptionsConfig.json",
                      TestSupport::HttpResponse{200, {}, R"({"ConnectToServer":1,"DataDownload":0})"});
    SetService("DataServer/Host", "data.example.org");
    // A name outside ASCII shows that the text stays UTF-8 from the settings to the engine call,
    // where it is compared byte by byte.
    SetService("DataServer/User", QString::fromUtf8("数据用户"));
    SetService("DataServer/Password", "pw-9");
    ASSERT_NO_FATAL_FAILURE(BuildToWelcome());
    struct Call
    {
        std::string server;
        int port;
        std::string user;
        std::string password;
    };
    QList<Call> calls;
    // Stands in for the real connection and copies the arguments, so they can be checked after the
    // call.
    m_window->GetEngine()->SetConnectServerFunc(
        [&calls](EKC::EK3DScene*, const EKC::EKString& server, uint16_t port, const EKC::EKString& user,
                 const EKC::EKString& password) {
            calls.append({server.Cstr(), port, user.Cstr(), password.Cstr()});
            return 0;
        });
    QToolButton* terrain = nullptr;
    // The button is found by its visible text alone, so a changed caption ends the test at the
    // null check below.
    for (QToolButton* button : m_window->GetRibbonControlWidget()->m_pDataDownloadTabWidget->findChildren<QToolButton*>())
        if (button->text() == QString::fromUtf8("谷歌地形(90米)"))
            terrain = button;
    ASSERT_NE(nullptr, terrain);
    // It must not be hidden beforehand, or the later check would prove nothing. isHidden() reports
    // only an explicit hide, so a tab that is not in front does not matter.
    ASSERT_FALSE(terrain->isHidden());

    StartDialog()->done(0);
    ASSERT_EQ(1, calls.size());
    EXPECT_EQ("data.example.org", calls[0].server);
    // This test sets no port of its own; the call must carry 1500 all the same.
    EXPECT_EQ(1500, calls[0].port);
    EXPECT_EQ(std::string(u8"数据用户"), calls[0].user);
    EXPECT_EQ("pw-9", calls[0].password);
    EXPECT_TRUE(terrain->isHidden());

    // Without a data server nothing is called; one line says so.
    SetService("DataServer/Host", "");
    TestSupport::QtMessageRecorder messages;
    m_window->ConnectToServer();
    // Still the one call from the sequence; the direct call has added none.
    EXPECT_EQ(1, calls.size());
    EXPECT_EQ(1, messages.CountContaining(QString::fromUtf8("没有配置数据服务器")));
}
