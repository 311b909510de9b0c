/*
 * Sends usage records through KVRStatisticsServiceTool to an HTTP server on the local machine and
 * compares what arrives there. The fixture writes a services ini with the server's address, a test
 * calls the Save methods, and WaitForRequests turns the event loop until the posts are in. Record
 * then strips the form key and the Base64 to get back the JSON. The ini has to be written before a
 * tool sends, and the settings are reloaded after each test because they are shared by the whole
 * process.
 */
#include "model/kvrusagerecords.h"
#include "tool/kvronlinesettings.h"
#include "tool/kvrstartupinfotool.h"
#include "tool/kvrstatisticsservicetool.h"

#include "loopbackhttpserver.h"
#include "servicesini.h"
#include "tempappdata.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>

using namespace KVR;
using TestSupport::HttpRequest;
using TestSupport::HttpResponse;
using TestSupport::HttpRouteOptions;
using TestSupport::LoopbackHttpServer;

namespace {

// Common front part of the request targets; each kind of record adds its own method name.
const char* const kLogPath = "/svc/usercenter/api/userLog/v1.0.0/";

class StatisticsServiceToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Registered with just the front of the path, yet it answers the longer log paths below
        // it.
        m_server.AddRoute("POST", "/svc/", HttpResponse{200, {}, "{}"});
        WriteServicesIni(m_server.BaseUrl());
    }
    // Drops the address of this test's server, and also the value that one test overrides, before
    // the next test reads the settings.
    void TearDown() override { KVROnlineSettings::Reload(); }

    // Runs the event loop until the server holds count requests or limitMs passed.
    QList<HttpRequest> WaitForRequests(int count, int limitMs = 5000)
    {
        QElapsedTimer clock;
        clock.start();
        while (m_server.RequestCount() < count && clock.elapsed() < limitMs) {
            // The posts are asynchronous and need a running event loop. Short turns of 10 ms let
            // the count and the time limit be looked at again in between; on timeout the caller
            // gets what has arrived and must check the size.
            QEventLoop loop;
            QTimer::singleShot(10, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return m_server.Requests();
    }

    // The JSON text a request carried after "<key>=".
    static QByteArray Record(const HttpRequest& request, const QByteArray& key)
    {
        // Returns a readable text in place of JSON, so a failed comparison shows the body that
        // really came.
        if (!request.body.startsWith(key + '='))
            return "body without " + key + ": " + request.body;
        // The extra 1 skips the equals sign: for operationinfo, 13 characters long, the Base64
        // starts at index 14.
        return QByteArray::fromBase64(request.body.mid(key.size() + 1));
    }

    // The status is left unset and therefore appears as an empty string in the posted JSON.
    static KVROperationLogInfo Operation(const QString& target)
    {
        KVROperationLogInfo info;
        info.menuCode = "0208";
        info.target = target;
        info.productType = 2;
        info.loginTimeStamp = "1700000000";
        info.userId = "u1";
        return info;
    }

    TestSupport::TempAppData m_appData;
    LoopbackHttpServer m_server;
};

} // namespace

TEST_F(StatisticsServiceToolTest, OperationRecordIsBase64JsonInTemplateOrder)
{
    KVRStatisticsServiceTool tool;
    tool.SaveOperationLog(Operation(""));
    const QList<HttpRequest> requests = WaitForRequests(1);
    ASSERT_EQ(requests.size(), 1);
    const HttpRequest& request = requests[0];
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(request.target, QByteArray(kLogPath) + "saveOperationLog");
    EXPECT_EQ(request.Header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    // Compared byte for byte, so the order of the keys and the lack of spaces count. The product
    // type is a number in the record but a string in the JSON.
    const QByteArray json = R"({"userId":"u1","loginTimeStamp":"1700000000","menuCode":"0208","status":"","target":"","productType":"2"})";
    // Base64 as is: '+', '/' and '=' stay unencoded.
    EXPECT_EQ(request.body, "operationinfo=" + json.toBase64());
}

TEST_F(StatisticsServiceToolTest, TargetsOfAnyTextStayValidJson)
{
    // Covers what must be escaped in JSON, text outside ASCII, control characters, and place
    // markers like %1 that a later QString::arg call would replace.
    const QString targets[] = {QStringLiteral("a\"b\\c"), QString::fromUtf8("北京"), QStringLiteral("line\nnext\ttab\x01"),
        QStringLiteral("%1 %2")};
    KVRStatisticsServiceTool tool;
    for (const QString& target : targets)
        tool.SaveOperationLog(Operation(target));
    const QList<HttpRequest> requests = WaitForRequests(int(std::size(targets)));
    ASSERT_EQ(requests.size(), int(std::size(targets)));
    // The posts travel on parallel connections, so they may arrive in any order.
    QStringList received;
    QList<QByteArray> records;
    for (const HttpRequest& request : requests) {
        const QByteArray json = Record(request, "operationinfo");
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(json, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << json.constData();
        EXPECT_EQ(document.object().value("userId").toString(), QString("u1"));
        received << document.object().value("target").toString();
        records << json;
    }
    for (const QString& target : targets) {
        SCOPED_TRACE(target.toStdString());
        // Exactly once each, so neither a lost nor a doubled record passes, whatever the order of
        // arrival.
        EXPECT_EQ(received.count(target), 1);
    }
    const QByteArray utf8 = QString::fromUtf8("北京").toUtf8();
    EXPECT_TRUE(std::any_of(records.begin(), records.end(), [&utf8](const QByteArray& json) { return json.contains(utf8); }));
}

TEST_F(StatisticsServiceToolTest, CloseAndLoginRecords)
{
    KVRCloseLogInfo close;
    close.productType = 2;
    close.loginTimeStamp = "1700000000";
    close.userId = "00:11_10.0.0.2";
    KVRStartupInfo startup;
    startup.userId = "u";
    // This and glVersion are filled to show that they stay out of the JSON expected below.
    startup.userName = "not posted";
    startup.mac = "m";
    startup.ip = "i";
    startup.loginTimeStamp = "t";
    startup.glVersion = "not posted";
    startup.os = "o";
    startup.gpuVersion = "gv";
    startup.gpuModel = "gm";
    startup.gpuNumber = 12;
    startup.engineVersion = "e";
    startup.softVersion = "s";
    startup.productType = 2;
    startup.browser = "";
    startup.memory = "16GB";

    KVRStatisticsServiceTool tool;
    tool.SaveCloseLog(close);
    tool.SaveLoginLog(&startup);
    // A null record must be skipped without a request, which the count at the end confirms.
    tool.SaveLoginLog(nullptr);
    const QList<HttpRequest> requests = WaitForRequests(2);
    ASSERT_EQ(requests.size(), 2);
    const HttpRequest* closeRequest = &requests[0];
    const HttpRequest* loginRequest = &requests[1];
    // Either post may arrive first, so the pointers are swapped to match their names before
    // anything is compared.
    if (closeRequest->path.endsWith("saveLoginLog"))
        std::swap(closeRequest, loginRequest);
    EXPECT_EQ(closeRequest->target, QByteArray(kLogPath) + "saveCloseLog");
    EXPECT_EQ(Record(*closeRequest, "operationinfo"),
        QByteArray(R"({"userId":"00:11_10.0.0.2","loginTimeStamp":"1700000000","productType":"2"})"));
    EXPECT_EQ(loginRequest->target, QByteArray(kLogPath) + "saveLoginLog");
    EXPECT_EQ(Record(*loginRequest, "userlogininfo"),
        QByteArray(R"({"userId":"u","loginTimeStamp":"t","mac":"m","ip":"i","os":"o","gpuNumber":"12","gpuVersion":"gv",)"
                   R"("gpuModel":"gm","browser":"","softVersion":"s","engineVersion":"e","memory":"16GB","productType":"2"})"));

    // Nothing more arrives: the null record was not sent.
    WaitForRequests(3, 300);
    EXPECT_EQ(m_server.RequestCount(), 2);
}

// With an empty address all three kinds of record are dropped quietly.
TEST_F(StatisticsServiceToolTest, NoServiceAddressSendsNothing)
{
    KVROnlineSettings::SetValueForTest("Servers/ServiceApi", QString());
    KVRStatisticsServiceTool tool;
    tool.SaveOperationLog(Operation("x"));
    tool.SaveCloseLog(KVRCloseLogInfo());
    KVRStartupInfo startup;
    tool.SaveLoginLog(&startup);
    // Nothing is expected, so this runs for its full 300 ms and gives an unwanted post time to
    // show up.
    WaitForRequests(1, 300);
    EXPECT_EQ(m_server.RequestCount(), 0);
}

// The Save methods are called from the user interface's flow and must return before the answer is
// there.
TEST_F(StatisticsServiceToolTest, SendingNeverWaitsForTheServer)
{
    HttpRouteOptions slow;
    // Twenty times the 100 ms allowed for a call, so one that waited for the answer would clearly
    // fail.
    slow.delayMs = 2000;
    m_server.AddRoute("POST", "/svc/", HttpResponse{200, {}, "{}"}, slow);
    KVRStatisticsServiceTool tool;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer clock;
        clock.start();
        tool.SaveOperationLog(Operation(QString::number(i)));
        EXPECT_LT(clock.elapsed(), 100);
    }
    // The default limit of 5000 ms is longer than the delay, so slow answers do not cut the wait
    // short.
    EXPECT_EQ(WaitForRequests(3).size(), 3);
}
