/*
 * Checks how KVRWebTool starts requests and how WaitForReplyWithTimeout blocks on them, using a
 * loopback server with chosen delays. ProbeTool starts a request, which becomes the tool's current
 * reply; the wait then runs an event loop until that reply finishes or the limit cancels it. The
 * wait returns true for a time-out or when there is nothing to wait for, and false once the reply
 * has finished, even with an HTTP error. The tests also cover state left over between waits,
 * requests started during a wait, and replies nobody waits for.
 */
#include "tool/kvronlinesettings.h"
#include "tool/kvrwebtool.h"

#include "loopbackhttpserver.h"
#include "qtmessagerecorder.h"
#include "tempappdata.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace KVR;
using TestSupport::HttpResponse;
using TestSupport::HttpRouteOptions;
using TestSupport::LoopbackHttpServer;
using TestSupport::QtMessageRecorder;

namespace {

// Ten minutes, far beyond the limits used here, so a request to such a route ends by being
// cancelled and not by its answer.
const int kNeverMs = 600000;

// A web tool as the service clients use it: one request, then the wait.
class ProbeTool : public KVRWebTool
{
public:
    using KVRWebTool::Timer;

    // Returns null when StartGet refuses the request, as it does while a wait on this tool is
    // running.
    QNetworkReply* Get(const QString& url)
    {
        QNetworkRequest request{QUrl(url)};
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        return StartGet(request);
    }

    // A call of the service at the web-server base; false when it failed.
    bool CallService(const QString& path, QByteArray* body)
    {
        // The base is checked before anything is sent, and body is written only on success, so a
        // failed call leaves the caller's bytes as they were.
        const QString base = KVROnlineSettings::WebServerBaseUrl();
        if (!HasBaseUrl(base, QStringLiteral("测试服务")))
            return false;
        QNetworkReply* reply = Get(base + path);
        // The order matters: a refused request has no reply to inspect, and error() says nothing
        // final until the wait is over. A false return from the wait means only "finished", so the
        // error still has to be checked.
        if (!reply || WaitForReplyWithTimeout(this, KVROnlineSettings::RequestTimeOutMs()) || reply->error() != QNetworkReply::NoError)
            return false;
        *body = reply->readAll();
        return true;
    }
};

HttpRouteOptions Delayed(int delayMs)
{
    HttpRouteOptions options;
    options.delayMs = delayMs;
    return options;
}

// Runs the event loop until the reply finished or limitMs passed.
void WaitForFinished(QNetworkReply* reply, int limitMs = 5000)
{
    // A finished reply does not emit finished again, so without this the loop would sit out the
    // whole limitMs.
    if (reply->isFinished())
        return;
    QEventLoop loop;
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
}

// Lets network and timer events run for ms milliseconds; a plain sleep would hold up those of this
// thread.
void Spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

TEST(WebToolWait, EndsByAnswerOrTimeOut)
{
    LoopbackHttpServer server;
    server.AddRoute("GET", "/answered", HttpResponse{200, {}, "done"}, Delayed(50));
    server.AddRoute("GET", "/never", HttpResponse{200, {}, "late"}, Delayed(kNeverMs));
    HttpRouteOptions pieced;
    // Four pieces 200 ms apart need about 600 ms. A 200 ms limit must cut this off although data
    // keeps arriving, because it covers the whole answer and not the gap between pieces.
    pieced.pieces = 4;
    pieced.pieceDelayMs = 200;
    server.AddRoute("GET", "/trickle", HttpResponse{200, {}, QByteArray(4000, 't')}, pieced);
    // A 404 is an answer: the wait returns false and the failure shows only in reply->error().
    server.AddRoute("GET", "/missing", HttpResponse{404, {}, "no"});

    struct Case
    {
        const char* path;
        int timeOutMs;
        bool timedOut;
        QNetworkReply::NetworkError error;
        // With 5 % off, a 200 ms time-out may end at 190 ms, hence the floor of 180; the 50 ms
        // answer may come at 47.5 ms, hence 40.
        qint64 minMs;
        // For the answered cases 900 lies below the 1000 ms limit, so passing shows that the
        // answer ended the wait.
        qint64 maxMs;
    };
    // Qt's coarse timers may fire up to 5 % early.
    const Case cases[] = {
        {"/answered", 1000, false, QNetworkReply::NoError, 40, 900},
        {"/never", 200, true, QNetworkReply::OperationCanceledError, 180, 2000},
        {"/trickle", 200, true, QNetworkReply::OperationCanceledError, 180, 2000},
        {"/missing", 1000, false, QNetworkReply::ContentNotFoundError, 0, 900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ProbeTool tool;
        QNetworkReply* reply = tool.Get(server.BaseUrl() + c.path);
        ASSERT_NE(reply, nullptr);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(WaitForReplyWithTimeout(&tool, c.timeOutMs), c.timedOut);
        const qint64 elapsed = clock.elapsed();
        EXPECT_GE(elapsed, c.minMs);
        EXPECT_LE(elapsed, c.maxMs);
        EXPECT_TRUE(reply->isFinished());
        EXPECT_EQ(reply->error(), c.error);
        EXPECT_EQ(tool.IsTimedOut(), c.timedOut);
        // Either outcome must leave the timer stopped and the waiting state cleared, or the tool's
        // next request would be affected.
        EXPECT_FALSE(tool.Timer()->isActive());
        EXPECT_FALSE(tool.IsWaiting());
    }
}

TEST(WebToolWait, EachWaitStartsClean)
{
    LoopbackHttpServer server;
    server.AddRoute("GET", "/never", HttpResponse{200, {}, "late"}, Delayed(kNeverMs));
    server.AddRoute("GET", "/quick", HttpResponse{200, {}, "quick"});
    server.AddRoute("GET", "/slow", HttpResponse{200, {}, "slow"}, Delayed(300));

    // A timed-out wait does not make the next, answered one count as timed out.
    ProbeTool tool;
    ASSERT_NE(tool.Get(server.BaseUrl() + "/never"), nullptr);
    EXPECT_TRUE(WaitForReplyWithTimeout(&tool, 200));
    QNetworkReply* answered = tool.Get(server.BaseUrl() + "/quick");
    ASSERT_NE(answered, nullptr);
    EXPECT_FALSE(WaitForReplyWithTimeout(&tool, 2000));
    EXPECT_EQ(answered->error(), QNetworkReply::NoError);
    EXPECT_EQ(answered->readAll(), QByteArray("quick"));

    // A late time-out on an answered reply leaves the flag clear.
    ASSERT_TRUE(QMetaObject::invokeMethod(&tool, "SlotTimeOut", Qt::DirectConnection));
    EXPECT_FALSE(tool.IsTimedOut());
    EXPECT_EQ(answered->error(), QNetworkReply::NoError);

    // The timer of an answered wait is gone: it cannot cancel a later request that is not waited for.
    ASSERT_NE(tool.Get(server.BaseUrl() + "/quick"), nullptr);
    EXPECT_FALSE(WaitForReplyWithTimeout(&tool, 100));
    // The wait before had a 100 ms limit and this answer takes 300 ms, so a timer left running
    // would cancel it midway.
    QNetworkReply* later = tool.Get(server.BaseUrl() + "/slow");
    ASSERT_NE(later, nullptr);
    WaitForFinished(later);
    EXPECT_EQ(later->error(), QNetworkReply::NoError);
    EXPECT_FALSE(tool.IsTimedOut());
}

TEST(WebToolWait, WithoutRunningRequestReturnsAtOnce)
{
    LoopbackHttpServer server;
    server.AddRoute("GET", "/quick", HttpResponse{200, {}, "quick"});

    ProbeTool fresh;
    QElapsedTimer clock;
    clock.start();
    // With no request, or no tool at all, the result is true, which callers such as CallService
    // treat as failure.
    EXPECT_TRUE(WaitForReplyWithTimeout(&fresh, 5000));
    EXPECT_TRUE(WaitForReplyWithTimeout(nullptr, 5000));

    ProbeTool answered;
    QNetworkReply* reply = answered.Get(server.BaseUrl() + "/quick");
    ASSERT_NE(reply, nullptr);
    WaitForFinished(reply);
    // The reply finished before the wait began, so no finished signal is left to wake it; the wait
    // has to look at the reply's state first.
    EXPECT_FALSE(WaitForReplyWithTimeout(&answered, 5000));
    // Covers all three waits, each with a 5000 ms limit, so sitting out even one of them would
    // fail.
    EXPECT_LT(clock.elapsed(), 2000);
}

TEST(WebToolWait, OtherTimersRunDuringTheWait)
{
    LoopbackHttpServer server;
    server.AddRoute("GET", "/never", HttpResponse{200, {}, "late"}, Delayed(kNeverMs));

    QObject other;
    QTimer ticker(&other);
    int ticks = 0;
    QObject::connect(&ticker, &QTimer::timeout, &other, [&ticks] { ++ticks; });
    ticker.start(10);

    ProbeTool tool;
    ASSERT_NE(tool.Get(server.BaseUrl() + "/never"), nullptr);
    EXPECT_TRUE(WaitForReplyWithTimeout(&tool, 300));
    // A 10 ms ticker could fire about 30 times in 300 ms; a third of that is enough to show that
    // events are processed, even on a busy machine.
    EXPECT_GE(ticks, 10);
}

TEST(WebToolWait, SecondRequestDuringWaitIsRefused)
{
    LoopbackHttpServer server;
    server.AddRoute("GET", "/first", HttpResponse{200, {}, "first"}, Delayed(200));
    server.AddRoute("GET", "/second", HttpResponse{200, {}, "second"});

    ProbeTool tool;
    QNetworkReply* first = tool.Get(server.BaseUrl() + "/first");
    ASSERT_NE(first, nullptr);
    QtMessageRecorder recorder;
    // A non-null marker that is not dereferenced: finding null later proves that the lambda ran
    // and that the request was refused.
    QNetworkReply* second = reinterpret_cast<QNetworkReply*>(1);
    // Fires at 50 ms, inside the 200 ms delay of /first and so within the wait's event loop. The
    // address carries a password and a key to show that the refusal message leaves both out.
    QTimer::singleShot(50, &tool, [&] { second = tool.Get(server.BaseUrl().replace("http://", "http://user:pw-secret@") + "/second?key=KEY-SECRET"); });
    EXPECT_FALSE(WaitForReplyWithTimeout(&tool, 2000));

    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(recorder.Count(), 1) << recorder.Text().toStdString();
    EXPECT_EQ(recorder.CountContaining("KEY-SECRET"), 0);
    EXPECT_EQ(recorder.CountContaining("pw-secret"), 0);
    // The refusal must not replace the current reply, or the running wait would lose track of the
    // first answer.
    EXPECT_EQ(tool.CurrentReply(), first);
    EXPECT_EQ(first->error(), QNetworkReply::NoError);
    EXPECT_EQ(first->readAll(), QByteArray("first"));
    EXPECT_EQ(server.RequestCount(), 1);
}

TEST(WebToolWait, UnawaitedRepliesRunToTheirEnd)
{
    LoopbackHttpServer server;
    server.AddRoute("POST", "/record", HttpResponse{200, {}, "ok"}, Delayed(500));

    ProbeTool tool;
    QList<QNetworkReply::NetworkError> errors;
    QNetworkRequest request{QUrl(server.BaseUrl() + "/record")};
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    for (const QByteArray& body : {QByteArray("a=1"), QByteArray("a=2")}) {
        // The first post is still pending for 500 ms when the second starts. Without a running
        // wait this is allowed, and it must not cancel the first.
        QNetworkReply* reply = tool.StartPost(request, body);
        ASSERT_NE(reply, nullptr);
        QObject::connect(reply, &QNetworkReply::finished, [&errors, reply] { errors << reply->error(); });
    }
    QElapsedTimer clock;
    clock.start();
    while (errors.size() < 2 && clock.elapsed() < 5000)
        Spin(20);

    EXPECT_EQ(errors, (QList<QNetworkReply::NetworkError>{QNetworkReply::NoError, QNetworkReply::NoError}));
    ASSERT_EQ(server.RequestCount(), 2);
    QStringList bodies;
    for (const auto& received : server.Requests())
        bodies << QString::fromLatin1(received.body);
    // The two posts may arrive in either order, so the bodies are sorted before comparing.
    bodies.sort();
    EXPECT_EQ(bodies, (QStringList{"a=1", "a=2"}));
}

TEST(WebToolWait, EarlierReplyFinishingDoesNotEndTheWait)
{
    LoopbackHttpServer server;
    server.AddRoute("POST", "/record", HttpResponse{200, {}, "ok"}, Delayed(50));
    server.AddRoute("GET", "/answer", HttpResponse{200, {}, "answer"}, Delayed(400));

    ProbeTool tool;
    // This post finishes after about 50 ms, while the wait for the 400 ms answer is running; the
    // wait must follow the current reply and ignore other finished signals.
    ASSERT_NE(tool.StartPost(QNetworkRequest(QUrl(server.BaseUrl() + "/record")), "a=1"), nullptr);
    QNetworkReply* awaited = tool.Get(server.BaseUrl() + "/answer");
    ASSERT_NE(awaited, nullptr);
    EXPECT_FALSE(WaitForReplyWithTimeout(&tool, 3000));
    EXPECT_TRUE(awaited->isFinished());
    EXPECT_EQ(awaited->readAll(), QByteArray("answer"));
}

TEST(WebToolWait, ServiceWithoutBaseAddressMakesNoRequest)
{
    TestSupport::TempAppData appData;
    // Must follow the creation of TempAppData, so that the settings are read from the temporary
    // folder and not from the user's own.
    KVROnlineSettings::Reload();
    LoopbackHttpServer server;
    server.AddRoute("GET", "/", HttpResponse{200, {}, "any"});

    ProbeTool tool;
    QtMessageRecorder recorder;
    QElapsedTimer clock;
    clock.start();
    QByteArray body;
    EXPECT_FALSE(tool.CallService("kvrcloud/queryChildNode.action", &body));
    EXPECT_LT(clock.elapsed(), 50);
    EXPECT_EQ(recorder.Count(), 1) << recorder.Text().toStdString();
    EXPECT_EQ(tool.CurrentReply(), nullptr);
    // Gives a request sent by mistake time to arrive before the count is checked.
    Spin(50);
    EXPECT_EQ(server.RequestCount(), 0);

    // The same call reaches the service once its base address is set.
    KVROnlineSettings::SetValueForTest("Servers/WebServer", server.BaseUrl());
    EXPECT_TRUE(tool.CallService("kvrcloud/queryChildNode.action", &body));
    EXPECT_EQ(body, QByteArray("any"));
    ASSERT_EQ(server.RequestCount(), 1);
    // The base was set without a closing slash and the path has no leading one, so
    // WebServerBaseUrl supplies the slash between them.
    EXPECT_EQ(server.Requests().first().target, QByteArray("/kvrcloud/queryChildNode.action"));
    KVROnlineSettings::Reload();
}
