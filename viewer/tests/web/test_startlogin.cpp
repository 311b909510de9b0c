// The automatic login after the welcome page, the records held back meanwhile, the login
// result and the start usage log.
#include "startsequencefixture.h"

#include "tool/kvrrememberedlogin.h"
#include "widget/kvrribboncontrolwidget.h"

#include "urlopenrecorder.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

using namespace KVR;
using TestSupport::HttpResponse;
using TestSupport::HttpRouteOptions;

namespace {

// Gives the start sequence a fixed machine, so that the values in the start log are known in
// advance. Remember() stores a user with or without automatic login, ServeLogin() sets the answer
// of the login service, and closing the welcome dialog with done(0) then runs the sequence.
// StartLog() afterwards fetches the record the sequence posted.
class StartLoginTest : public StartSequenceTest
{
protected:
    void SetUp() override
    {
        StartSequenceTest::SetUp();
        // Two graphics cards and one wired adapter, none of them this machine's.
        const QString drm = m_appData.Path() + "/drm";
        // card1-HDMI-A-1 has a device file too, yet the start log must report gpuNumber 2: a
        // connector entry does not count as a card.
        for (const char* card : {"card0", "card1", "card1-HDMI-A-1"}) {
            ASSERT_TRUE(QDir().mkpath(drm + "/" + card));
            QFile device(drm + "/" + card + "/device");
            ASSERT_TRUE(device.open(QIODevice::WriteOnly));
        }
        KVRSystemSources sources;
        sources.drmFolder = drm;
        sources.adapters = [] {
            KVRNetworkAdapter adapter;
            adapter.kind = KVRNetworkAdapter::Wired;
            adapter.ip = "10.1.2.3";
            // Address and MAC reappear in the userId of the start log when nobody is logged in, as
            // the formatted MAC followed by _10.1.2.3.
            adapter.mac = QByteArray("\x0a\x11\x22\x33\x44\x55", 6);
            return QList<KVRNetworkAdapter>{adapter};
        };
        // A renderer text without Intel, so that no graphics tip opens a modal dialog in the
        // middle of the sequence.
        sources.glTexts = [] { return qMakePair(QString("4.6"), QString("NVIDIA")); };
        KVRStartupInfoTool::SetSources(sources);
    }

    // Stores alice with the given automatic login flag. The login state lives in globals that
    // outlast a test, so it is reset here; a token left by an earlier test would otherwise spoil
    // the checks.
    static void Remember(int autoLogin)
    {
        KVRRememberedLogin();
        KVRRememberedLogin::RecordUser("alice", "pw-1", 1, autoLogin);
        g_bLoggedIn = false;
        g_strUserToken.clear();
    }

    void ServeLogin(const QByteArray& answer, int delayMs)
    {
        HttpRouteOptions options;
        options.delayMs = delayMs;
        // The delay decides the outcome of the login: 2500 ms comes too late, 300 ms arrives in
        // time.
        m_server.AddRoute("POST", kLoginPath, HttpResponse{200, {}, answer}, options);
    }

    // The start log's record, once it has been posted.
    QJsonObject StartLog()
    {
        const QByteArray path = QByteArray(kLogPath) + "saveLoginLog";
        // On a timeout the caller gets an empty object, so its comparisons fail on empty values
        // and nothing is read from a missing request.
        if (!WaitUntil([&] { return !RequestsTo(path).isEmpty(); }, 5000))
            return {};
        const QList<TestSupport::HttpRequest> posts = RequestsTo(path);
        EXPECT_EQ(1, posts.size());
        EXPECT_TRUE(posts[0].body.startsWith("userlogininfo="));
        return QJsonDocument::fromJson(FormJson(posts[0])).object();
    }
};

} // namespace

TEST_F(StartLoginTest, WithoutAutomaticLoginNoRequestAndTheStartLogNamesTheMachine)
{
    Remember(0);
    ASSERT_NO_FATAL_FAILURE(BuildToWelcome());
    // Whole seconds, taken before the sequence starts, so the stamp can be equal but not smaller.
    // A missing stamp converts to 0 and fails the same check.
    const qint64 before = QDateTime::currentDateTime().toTime_t();
    StartDialog()->done(0);

    EXPECT_TRUE(RequestsTo(kLoginPath).isEmpty());
    EXPECT_FALSE(g_bLoggedIn);
    EXPECT_EQ(1, m_loginDialogs.Count());
    const QJsonObject log = StartLog();
    const qint64 stamp = log.value("loginTimeStamp").toString().toLongLong();
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, before + 60);
    // Without a user the machine stands in as the userId.
    EXPECT_EQ(KVRStartupInfoTool::FormatMac(QByteArray("\x0a\x11\x22\x33\x44\x55", 6)) + "_10.1.2.3",
              log.value("userId").toString());
    EXPECT_EQ(g_strViewerVersion, log.value("softVersion").toString());
    EXPECT_FALSE(g_strViewerVersion.isEmpty());
    EXPECT_EQ(g_strEngineVersion, log.value("engineVersion").toString());
    EXPECT_EQ(QString("2"), log.value("gpuNumber").toString());
    EXPECT_EQ(QString("2"), log.value("productType").toString());
}

TEST_F(StartLoginTest, LoginWithoutAnswerInTimeShowsTheTimeOut)
{
    Remember(1);
    // The token named late must not reach g_strUserToken, neither as a login nor as a leftover
    // text.
    ServeLogin(R"({"code":0,"data":{"token":"late"}})", 2500);
    ASSERT_NO_FATAL_FAILURE(BuildToWelcome());
    StartDialog()->done(0);

    // Exactly one request: the time-out does not lead to a second try.
    ASSERT_EQ(1, RequestsTo(kLoginPath).size());
    EXPECT_FALSE(g_bLoggedIn);
    EXPECT_TRUE(g_strUserToken.isEmpty());
    EXPECT_EQ(1, m_loginDialogs.Count());
    // A login that timed out is logged like no login at all, under the machine's id.
    EXPECT_TRUE(StartLog().value("userId").toString().endsWith("_10.1.2.3"));
}

TEST_F(StartLoginTest, LoggedInUserGetsTheTokenAndRecordsWaitForTheLogin)
{
    Remember(1);
    // Longer than the 300 ms by which the answer is delayed below, so this login succeeds.
    SetService("TimeOuts/Login", 2000);
    // The start log takes its userId from this second request, not from the remembered name alice.
    m_server.AddRoute("GET", "/svc/usercenter/api/userinfo/v1.0.0/getLoginUserId",
                      HttpResponse{200, {}, R"({"code":0,"data":"user-7"})"});
    ASSERT_NO_FATAL_FAILURE(BuildToWelcome());
    KVRMainWindow* window = m_window.get();
    KVRRibbonControlWidget* ribbon = window->GetRibbonControlWidget();
    // Records made while the login answer is on its way: queued to the window's thread when the
    // request arrives, and answered 300 ms later.
    HttpRouteOptions delayed;
    delayed.delayMs = 300;
    m_server.AddHandler("POST", kLoginPath, [window, ribbon](const TestSupport::HttpRequest&) {
        // The queued call runs only when the window's thread handles events, so both records are
        // made while the sequence is still waiting for the login.
        QMetaObject::invokeMethod(window, [window, ribbon] {
            emit window->SignalRecordUserOperation("0208", "", "");
            emit ribbon->SignalRecordUserOperation("0301", "", "");
        }, Qt::QueuedConnection);
        return HttpResponse{200, {}, R"({"code":0,"data":{"token":"tok-1"}})"};
    }, delayed);
    StartDialog()->done(0);

    EXPECT_TRUE(g_bLoggedIn);
    EXPECT_EQ(QString("tok-1"), g_strUserToken);
    EXPECT_EQ(0, m_loginDialogs.Count());
    const QJsonObject log = StartLog();
    EXPECT_EQ(QString("user-7"), log.value("userId").toString());
    const QByteArray operations = QByteArray(kLogPath) + "saveOperationLog";
    // The two records made during the wait have not been posted, although the login has succeeded
    // by now.
    EXPECT_TRUE(RequestsTo(operations).isEmpty());

    // Afterwards each record is posted exactly once.
    emit window->SignalRecordUserOperation("0208", "", "");
    emit ribbon->SignalRecordUserOperation("0301", "", "");
    // Waits for two or more, so that a surplus post shows up in the comparison of the codes and
    // not as a time-out.
    EXPECT_TRUE(WaitUntil([&] { return RequestsTo(operations).size() >= 2; }, 5000));
    // Time for a late duplicate. If the pair from the login wait were still sent, the list would
    // hold four codes instead of two.
    QTest::qWait(200);
    QStringList codes;
    for (const TestSupport::HttpRequest& request : RequestsTo(operations))
        codes << QJsonDocument::fromJson(FormJson(request)).object().value("menuCode").toString();
    // The order in which the posts arrive is not part of the check.
    codes.sort();
    EXPECT_EQ((QStringList{"0208", "0301"}), codes);
}

TEST_F(StartLoginTest, PhoneBindingOpensThePageWithoutThePassword)
{
    ASSERT_NO_FATAL_FAILURE(BuildToWelcome());
    // The space in the name shows whether the address is encoded: it must come out as %20.
    g_strUserName = "alice b";
    g_strPassword = "secret-pw";
    UrlOpenRecorder opened("http");
    m_prompts.Clear();
    m_prompts.SetReply([](const KVRPromptRequest&) { return QVariant(1); });

    // The second button refuses.
    m_window->ShowLoginResult(2, g_strUserName, g_strPassword);
    // State 2 counts as logged in even though the binding is refused.
    EXPECT_TRUE(g_bLoggedIn);
    ASSERT_EQ(1, m_prompts.Requests().size());
    EXPECT_EQ(QString::fromUtf8("桑心提示"), m_prompts.Requests()[0].title);
    EXPECT_EQ((QStringList{QString::fromUtf8("饿死工程师（绑定）"), QString::fromUtf8("宰了产品狗")}),
              m_prompts.Requests()[0].buttons);
    EXPECT_TRUE(opened.Opened().isEmpty());

    m_prompts.SetReply([](const KVRPromptRequest&) { return QVariant(0); });
    m_window->ShowLoginResult(2, g_strUserName, g_strPassword);
    ASSERT_EQ(1, opened.Opened().size());
    // FullyEncoded keeps %20 as it is; the default form of toString() would turn it back into a
    // space.
    const QString url = opened.Opened()[0].toString(QUrl::FullyEncoded);
    EXPECT_EQ(m_server.BaseUrl() + "/web/phone.jsp?username=alice%20b", url);
    // Neither the parameter nor its value may appear in the address.
    EXPECT_FALSE(url.contains("password"));
    EXPECT_FALSE(url.contains("secret-pw"));

    // Other states only show the failure.
    g_bLoggedIn = false;
    m_prompts.Clear();
    m_window->ShowLoginResult(4, "alice", QString());
    EXPECT_FALSE(g_bLoggedIn);
    // The login dialog may open after the call has returned, hence the wait.
    EXPECT_TRUE(WaitUntil([this] { return m_loginDialogs.Count() == 1; }, 2000));
    EXPECT_TRUE(m_prompts.Requests().isEmpty());
}
