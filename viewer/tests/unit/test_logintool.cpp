/*
 * Runs the login tool against a loopback HTTP server and checks both what it sends and what it
 * makes of the answers. The fixture writes the server's address and a short timeout to the
 * settings file and reloads it before a test creates its tool. Each test then adds a route, calls
 * the tool and compares the output arguments with the values they started from. The returned bool
 * tells whether a usable HTTP answer arrived, the result how its body was judged. Ownership is
 * tested apart, without a server.
 */
#include "tool/kvrlogintool.h"
#include "tool/kvronlinesettings.h"

#include "fakecloud.h"
#include "loopbackhttpserver.h"
#include "tempappdata.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <gtest/gtest.h>

using namespace KVR;
using TestSupport::HttpResponse;
using TestSupport::HttpRouteOptions;
using TestSupport::LoopbackHttpServer;

namespace {

// Both paths start with the "/svc/" that SetUp stores as the service base, so the two have to
// change together.
const char* const kLoginPath = "/svc/authcenter/api/login/v1.0.0/login";
const char* const kUserIdPath = "/svc/usercenter/api/userinfo/v1.0.0/getLoginUserId";

// Points the service API at the server, with 200 ms for the login requests.
class LoginToolTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const QString path = KVROnlineSettings::FilePath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        {
            // The inner scope matters: the QSettings destructor writes the values to the file, and
            // Reload has to read them after that.
            QSettings settings(path, QSettings::IniFormat);
            settings.setValue("Servers/ServiceApi", m_server.BaseUrl() + "/svc/");
            settings.setValue("TimeOuts/Login", 200);
        }
        KVROnlineSettings::Reload();
    }
    // Removing the file is not enough, as the loaded settings would keep the address of a server
    // that is about to go; the second Reload drops it.
    void TearDown() override
    {
        QFile::remove(KVROnlineSettings::FilePath());
        KVROnlineSettings::Reload();
    }

    static HttpResponse Json(const QByteArray& body)
    {
        HttpResponse response;
        response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
        response.body = body;
        return response;
    }

    TestSupport::TempAppData m_appData;
    LoopbackHttpServer m_server;
};

} // namespace

TEST_F(LoginToolTest, MapsEveryAnswerToAResultAndToken)
{
    struct Case
    {
        const char* what;
        QByteArray body;
        KVRLogInResult expected;
        QString token;
    };
    // Only a numeric code of exactly 0 succeeds: "0" as text and 0.5 are refused. Code 99999 and a
    // body that is not JSON count as server errors, while JSON without a code at its top level
    // ends with the value the loop starts from. The token changes only when the answer carries one
    // as text.
    const Case cases[] = {
        {"success with token and expire", R"({"code":0,"data":{"token":"T","expire":7200}})", LogInSucceeded, "T"},
        {"success without data", R"({"code":0})", LogInSucceeded, "before"},
        {"token that is not text", R"({"code":0,"data":{"token":5}})", LogInSucceeded, "before"},
        {"server error code", R"({"code":99999})", LogInServerError, "before"},
        {"refused", R"({"code":401})", LogInRefused, "before"},
        {"code as text", R"({"code":"0"})", LogInRefused, "before"},
        {"fractional code", R"({"code":0.5})", LogInRefused, "before"},
        {"html page", "<html><body>Bad gateway</body></html>", LogInServerError, "before"},
        {"message only", R"({"message":"x"})", LogInTimedOut, "before"},
        {"array", R"([{"code":0}])", LogInTimedOut, "before"},
    };
    KVRLoginTool tool;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_server.AddRoute("POST", kLoginPath, Json(c.body));
        KVRLogInResult result = LogInTimedOut; // the caller's "nothing decided"
        QString token = "before";
        // True is expected even for a refusal or an HTML page, so callers have to look at the
        // result as well.
        EXPECT_TRUE(tool.Login("13800000000", "pw", result, token));
        EXPECT_EQ(c.expected, result);
        EXPECT_EQ(c.token, token);
    }
}

TEST_F(LoginToolTest, PostsTheAccountAsAFormOfTheClient)
{
    m_server.AddRoute("POST", kLoginPath, Json(R"({"code":0})"));
    KVRLoginTool tool;
    KVRLogInResult result = LogInNone;
    QString token;
    // The space, "&" and "=" would split or alter the form fields if sent unescaped, so decoding
    // the body has to give back exactly these two pairs.
    ASSERT_TRUE(tool.Login("138 0000&x", "p=w", result, token));
    ASSERT_EQ(1, m_server.RequestCount());
    const TestSupport::HttpRequest request = m_server.Requests().first();
    EXPECT_EQ("kvr_client", request.Header("User-Agent"));
    const QList<QPair<QString, QString>> expected = {{"account", "138 0000&x"}, {"password", "p=w"}};
    EXPECT_EQ(expected, TestSupport::FakeCloud::DecodeForm(request.body));
}

TEST_F(LoginToolTest, NoAnswerInTimeOrAnErrorStatusTouchesNothing)
{
    struct Case
    {
        const char* what;
        HttpResponse response;
        int delayMs;
    };
    // The body is that of a successful login, so only the status 500, or in the other case the 700
    // ms delay against the 200 ms limit, can make the call fail.
    HttpResponse failed = Json(R"({"code":0,"data":{"token":"T"}})");
    failed.status = 500;
    const Case cases[] = {
        {"never answers in time", Json(R"({"code":0,"data":{"token":"T"}})"), 700},
        {"server failure status", failed, 0},
    };
    KVRLoginTool tool;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HttpRouteOptions options;
        options.delayMs = c.delayMs;
        m_server.AddRoute("POST", kLoginPath, c.response, options);
        // LogInNone and "before" act as markers: a failed call has to leave both outputs alone.
        KVRLogInResult result = LogInNone;
        QString token = "before";
        EXPECT_FALSE(tool.Login("13800000000", "pw", result, token));
        EXPECT_EQ(LogInNone, result);
        EXPECT_EQ("before", token);
    }
}

TEST_F(LoginToolTest, AsksTheUserIdWithTheToken)
{
    m_server.AddRoute("GET", kUserIdPath, Json(R"({"code":0,"data":"42"})"));
    KVRLoginTool tool;
    QString userId;
    ASSERT_TRUE(tool.GetLoginUserID("tok en", userId));
    EXPECT_EQ("42", userId);
    ASSERT_EQ(1, m_server.RequestCount());
    // The raw request target is compared, so the space has to be sent as %20 and not as "+".
    EXPECT_EQ(QByteArray(kUserIdPath) + "?token=tok%20en", m_server.Requests().first().target);
}

TEST(LoginToolOwnership, TheCloudServiceToolIsAChildOfTheLoginTool)
{
    QObject parent;
    // There is no delete because the parent destroys the tool at the end of the scope. The
    // parent's single child shows that the inner service object hangs below the tool, not beside
    // it.
    auto* pTool = new KVRLoginTool(&parent);
    EXPECT_EQ(1, parent.children().size());
    EXPECT_FALSE(pTool->children().isEmpty());
}
