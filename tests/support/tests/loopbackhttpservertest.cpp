/*
 * Exercises the loopback HTTP server from the client side in two ways. Fetch goes through
 * QNetworkAccessManager with a local event loop, while tests about keep-alive, pipelining or cut
 * connections talk over a blocking QTcpSocket, where bytes and closing can be seen directly.
 * Canned builds the answers registered on routes, and ReadResponse splits a socket's stream into
 * responses. Each test makes its own server, so routes and request counts do not carry over.
 */
#include "loopbackhttpserver.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <memory>

using namespace TestSupport;

namespace {

struct Reply
{
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    // Stays 0 when no status line arrived, which the timeout test relies on.
    int status = 0;
    QByteArray body;
    QByteArray contentRange;
    QByteArray contentLength;
    QByteArray contentType;
};

// Behaves like a blocking call by running an event loop until the reply has finished. The manager
// lives for one call, so no connection is reused between fetches.
Reply Fetch(const QString& url, const QByteArray& verb = "GET", const QByteArray& body = QByteArray(),
            const HttpHeaders& headers = HttpHeaders(), int timeoutMs = 10000)
{
    QNetworkAccessManager manager;
    // Keeps proxy settings of the machine from diverting loopback requests.
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request{QUrl(url)};
    for (const auto& header : headers)
        request.setRawHeader(header.first, header.second);
    // When this runs out the reply is aborted, which still emits finished, so the loop below ends.
    request.setTransferTimeout(timeoutMs);
    // Declared after the manager so that the reply is destroyed first.
    std::unique_ptr<QNetworkReply> reply;
    if (verb == "GET")
        reply.reset(manager.get(request));
    else if (verb == "HEAD")
        reply.reset(manager.head(request));
    else
        reply.reset(manager.sendCustomRequest(request, verb, body));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    Reply result;
    result.error = reply->error();
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    result.contentRange = reply->rawHeader("Content-Range");
    result.contentLength = reply->rawHeader("Content-Length");
    result.contentType = reply->rawHeader("Content-Type");
    return result;
}

// Reads one response from a blocking socket: status and body; status 0 when the connection ends first.
QPair<int, QByteArray> ReadResponse(QTcpSocket& socket, QByteArray& buffer)
{
    // The condition is tested before waiting, because an earlier read may already have brought the
    // whole response. Five seconds without data, or a closed connection, gives false.
    auto waitFor = [&](auto done) {
        while (!done()) {
            if (!socket.waitForReadyRead(5000))
                return false;
            buffer += socket.readAll();
        }
        return true;
    };
    buffer += socket.readAll();
    if (!waitFor([&] { return buffer.contains("\r\n\r\n"); }))
        return {0, QByteArray()};
    const int headEnd = buffer.indexOf("\r\n\r\n");
    const QByteArray head = buffer.left(headEnd);
    // In "HTTP/1.1 200 OK" the code starts after eight characters and a space, at index 9.
    const int status = head.mid(9, 3).toInt();
    // Stays 0 without a Content-Length, so a bare "100 Continue" ends at its blank line.
    int length = 0;
    for (const QByteArray& line : head.split('\n'))
        if (line.toLower().startsWith("content-length:"))
            length = line.mid(15).trimmed().toInt();
    // The 4 is the blank line's "\r\n\r\n": a head of 60 bytes with length 5 needs 69 bytes in the
    // buffer.
    if (!waitFor([&] { return buffer.size() >= headEnd + 4 + length; }))
        return {0, QByteArray()};
    const QByteArray body = buffer.mid(headEnd + 4, length);
    // Removes this response alone; bytes of the next one stay, so the caller must pass the same
    // buffer again.
    buffer.remove(0, headEnd + 4 + length);
    return {status, body};
}

HttpResponse Canned(int status, const QByteArray& body, const HttpHeaders& headers = HttpHeaders())
{
    HttpResponse response;
    response.status = status;
    response.body = body;
    response.headers = headers;
    return response;
}

} // namespace

TEST(LoopbackHttpServer, RangeRequestsHonouredOrIgnored)
{
    LoopbackHttpServer server;
    HttpRouteOptions ignore;
    ignore.range = HttpRouteOptions::RangeMode::Ignore;
    server.AddRoute("GET", "/honour", Canned(200, "0123456789"));
    server.AddRoute("GET", "/ignore", Canned(200, "0123456789"), ignore);

    struct Case
    {
        const char* path;
        QByteArray range;
        int status;
        QByteArray contentRange;
        QByteArray body;
    };
    // Offsets count from 0 and include both ends, so 2-5 is four bytes. "-3" asks for the last
    // three, 8-100 is clipped to the last byte, 9, and 10- starts past the end of the ten bytes,
    // which gives 416 with just the total.
    const Case cases[] = {
        {"/honour", "bytes=2-5", 206, "bytes 2-5/10", "2345"},
        {"/honour", "bytes=7-", 206, "bytes 7-9/10", "789"},
        {"/honour", "bytes=-3", 206, "bytes 7-9/10", "789"},
        {"/honour", "bytes=8-100", 206, "bytes 8-9/10", "89"},
        {"/honour", "bytes=10-", 416, "bytes */10", ""},
        {"/honour", "", 200, "", "0123456789"},
        {"/ignore", "bytes=2-5", 200, "", "0123456789"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.range.toStdString());
        HttpHeaders headers;
        // An empty range in the table means that no Range header is sent.
        if (!c.range.isEmpty())
            headers.append(qMakePair(QByteArray("Range"), c.range));
        const Reply reply = Fetch(server.BaseUrl() + c.path, "GET", QByteArray(), headers);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.contentRange, c.contentRange);
        EXPECT_EQ(reply.body, c.body);
    }
}

TEST(LoopbackHttpServer, DelayedRouteTripsClientTimeout)
{
    LoopbackHttpServer server;
    HttpRouteOptions slow;
    // Ten times the client's 500 ms, so an answer cannot arrive before the timeout.
    slow.delayMs = 5000;
    server.AddRoute("GET", "/slow", Canned(200, "late"), slow);

    QElapsedTimer clock;
    clock.start();
    const Reply reply = Fetch(server.BaseUrl() + "/slow", "GET", QByteArray(), HttpHeaders(), 500);
    const qint64 elapsed = clock.elapsed();
    EXPECT_NE(reply.error, QNetworkReply::NoError);
    EXPECT_EQ(reply.status, 0);
    // The lower bound leaves 50 ms for coarse timers; the upper one shows that the client did not
    // sit out the 5000 ms delay.
    EXPECT_GE(elapsed, 450);
    EXPECT_LT(elapsed, 2500);
    // The request is counted although its answer never reached the client.
    EXPECT_EQ(server.RequestCount(), 1);
}

TEST(LoopbackHttpServer, RecordsMethodTargetHeadersAndBody)
{
    LoopbackHttpServer server;
    server.AddRoute("POST", "/api/", Canned(201, "made"));
    const Reply reply = Fetch(server.BaseUrl() + "/api/items?id=7", "POST", "名字=北京",
                              {qMakePair(QByteArray("X-Token"), QByteArray("abc"))});
    EXPECT_EQ(reply.status, 201);
    EXPECT_EQ(reply.body, "made");

    const QList<HttpRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "POST");
    // The target keeps the query string and the path drops it. The route "/api/" matched as a
    // prefix.
    EXPECT_EQ(requests[0].target, "/api/items?id=7");
    EXPECT_EQ(requests[0].path, "/api/items");
    EXPECT_EQ(requests[0].body, QByteArray("名字=北京"));
    // Sent as "X-Token" and looked up in lower case: header names ignore case.
    EXPECT_EQ(requests[0].Header("x-token"), "abc");
    // The length counts UTF-8 bytes, not characters: four Chinese characters of three bytes and
    // "=" make 13.
    EXPECT_EQ(requests[0].Header("Content-Length"), QByteArray::number(QByteArray("名字=北京").size()));

    server.ClearRequests();
    EXPECT_EQ(server.RequestCount(), 0);
}

TEST(LoopbackHttpServer, RoutesByMethodAndLongestPrefix)
{
    LoopbackHttpServer server;
    server.AddRoute("GET", "/tiles/", Canned(200, "tiles", {qMakePair(QByteArray("Content-Type"), QByteArray("image/png"))}));
    server.AddRoute("GET", "/tiles/3/", Canned(200, "level3"));
    server.AddRoute("POST", "/tiles/", Canned(201, "posted"));
    server.AddRoute("GET", "/same", Canned(200, "first"));
    // A second route for the same method and path takes over from the first; the table expects
    // "second".
    server.AddRoute("GET", "/same", Canned(200, "second"));
    // The empty method lets this handler serve any verb; the table tries it with PUT.
    server.AddHandler("", "/echo", [](const HttpRequest& request) {
        return Canned(200, request.method + ":" + request.body);
    });

    struct Case
    {
        QByteArray verb;
        const char* path;
        QByteArray body;
        int status;
        QByteArray answer;
    };
    // "/tiles/3/4.png" fits two GET prefixes and the longer one wins. "/tiles/1" has GET and POST
    // routes, yet DELETE gets 404, as an unknown path does.
    const Case cases[] = {
        {"GET", "/tiles/1/2.png", "", 200, "tiles"},
        {"GET", "/tiles/3/4.png", "", 200, "level3"},
        {"POST", "/tiles/1", "x", 201, "posted"},
        {"GET", "/same", "", 200, "second"},
        {"PUT", "/echo/x", "data", 200, "PUT:data"},
        {"DELETE", "/tiles/1", "", 404, ""},
        {"GET", "/nothing", "", 404, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verb.toStdString() + " " + c.path);
        const Reply reply = Fetch(server.BaseUrl() + c.path, c.verb, c.body);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.body, c.answer);
    }
    EXPECT_EQ(Fetch(server.BaseUrl() + "/tiles/1").contentType, "image/png");
}

TEST(LoopbackHttpServer, HeadAnswersLengthWithoutBody)
{
    LoopbackHttpServer server;
    HttpRouteOptions noHead;
    // With this off, HEAD on a GET route is treated as having no route and gets 404.
    noHead.answerHead = false;
    server.AddRoute("GET", "/file", Canned(200, "0123456789"));
    server.AddRoute("GET", "/gonly", Canned(200, "0123456789"), noHead);

    const Reply head = Fetch(server.BaseUrl() + "/file", "HEAD");
    EXPECT_EQ(head.status, 200);
    // HEAD reports the length that GET would send, 10, though no body follows.
    EXPECT_EQ(head.contentLength, "10");
    EXPECT_TRUE(head.body.isEmpty());
    EXPECT_EQ(Fetch(server.BaseUrl() + "/gonly", "HEAD").status, 404);
}

TEST(LoopbackHttpServer, BlockingClientKeepsConnectionAlive)
{
    LoopbackHttpServer server;
    server.AddRoute("GET", "/a", Canned(200, "alpha"));
    server.AddRoute("GET", "/b", Canned(200, "beta"));
    server.AddHandler("PUT", "/echo", [](const HttpRequest& request) { return Canned(200, request.body); });

    // A blocking client in the test thread: only works because the server has its own thread.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.Port());
    ASSERT_TRUE(socket.waitForConnected(5000));
    // Both requests go out in one write, so the server must find the second in the bytes left
    // after the first and answer in order.
    socket.write("GET /a HTTP/1.1\r\nHost: x\r\n\r\nGET /b HTTP/1.1\r\nHost: x\r\n\r\n");
    QByteArray buffer;
    // One buffer serves the whole connection, since a read for "alpha" may already bring in part
    // of "beta".
    EXPECT_EQ(ReadResponse(socket, buffer), qMakePair(200, QByteArray("alpha")));
    EXPECT_EQ(ReadResponse(socket, buffer), qMakePair(200, QByteArray("beta")));
    // A client that waits for "100 Continue" before its body gets it at once.
    socket.write("PUT /echo HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: 4\r\n\r\n");
    EXPECT_EQ(ReadResponse(socket, buffer).first, 100);
    socket.write("body");
    EXPECT_EQ(ReadResponse(socket, buffer), qMakePair(200, QByteArray("body")));
    socket.write("GET /a HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(ReadResponse(socket, buffer), qMakePair(200, QByteArray("alpha")));
    // waitForDisconnected returns false on a socket that is already closed, so the state is looked
    // at first.
    EXPECT_TRUE(socket.state() == QAbstractSocket::UnconnectedState || socket.waitForDisconnected(5000));
    // Two pipelined GETs, the PUT and the closing GET; the interim 100 answer adds nothing to the
    // count.
    EXPECT_EQ(server.RequestCount(), 4);
}

TEST(LoopbackHttpServer, LargeBodyServedWholeAndInRanges)
{
    QByteArray big(8 * 1024 * 1024, Qt::Uninitialized);
    // i * 7 alone repeats after 256 bytes, so blocks of 4096 would be alike. Adding i / 4096
    // shifts them: byte 0 is 0 and byte 4096 is 1, so a lost or swapped block shows up.
    for (int i = 0; i < big.size(); ++i)
        big[i] = char((i * 7 + i / 4096) & 0xff);
    LoopbackHttpServer server;
    server.AddRoute("GET", "/big", Canned(200, big));

    const Reply whole = Fetch(server.BaseUrl() + "/big");
    EXPECT_EQ(whole.status, 200);
    // Compared inside EXPECT_TRUE so that a failure does not print eight megabytes.
    EXPECT_TRUE(whole.body == big);

    // Both ends are included, so the range holds exactly 3000000 bytes of the 8 * 1024 * 1024 =
    // 8388608.
    const Reply part = Fetch(server.BaseUrl() + "/big", "GET", QByteArray(),
                             {qMakePair(QByteArray("Range"), QByteArray("bytes=3000000-5999999"))});
    EXPECT_EQ(part.status, 206);
    EXPECT_EQ(part.contentRange, "bytes 3000000-5999999/8388608");
    EXPECT_TRUE(part.body == big.mid(3000000, 3000000));
}

TEST(LoopbackHttpServer, StopsAfterRequestLimitAndClosesIdleConnections)
{
    LoopbackHttpServer::Limits limits;
    limits.maxRequests = 2;
    limits.idleMs = 200;
    LoopbackHttpServer server(limits);
    server.AddRoute("GET", "/", Canned(200, "ok"));

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.Port());
    ASSERT_TRUE(socket.waitForConnected(5000));
    QByteArray buffer;
    // These two requests use up maxRequests on one kept-alive connection.
    for (int i = 0; i < 2; ++i) {
        socket.write("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
        EXPECT_EQ(ReadResponse(socket, buffer).first, 200);
    }
    socket.write("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
    // Status 0 means that no complete response came for the third request, and the count below
    // stays at 2.
    EXPECT_EQ(ReadResponse(socket, buffer).first, 0);
    EXPECT_EQ(server.RequestCount(), 2);

    QTcpSocket late;
    late.connectToHost(QHostAddress::LocalHost, server.Port());
    // Once the limit is reached the port no longer accepts connections either.
    EXPECT_FALSE(late.waitForConnected(2000));

    // A second server is needed because the first has stopped. It gets no request, so the idle
    // limit is what closes the connection.
    LoopbackHttpServer quiet(limits);
    QTcpSocket idle;
    idle.connectToHost(QHostAddress::LocalHost, quiet.Port());
    ASSERT_TRUE(idle.waitForConnected(5000));
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(idle.waitForDisconnected(5000));
    // Less than idleMs, because the server may have begun counting before this clock was started.
    EXPECT_GE(clock.elapsed(), 150);
}

TEST(LoopbackHttpServer, PiecedBodyArrivesWholeOverSeveralReads)
{
    // Fifteen characters forty times, 600 bytes.
    const QByteArray body = QByteArray("piece-by-piece ").repeated(40);
    struct Case
    {
        const char* name;
        int pieces;
        int pieceDelayMs;
        QByteArray range;
        QByteArray expected;
        int minReadyReads;
        qint64 minElapsedMs;
    };
    // Three pieces have two gaps of 100 ms, so about 200 ms must pass and 180 allows for timer
    // slack. Two bytes cannot fill five pieces: they make two, with one gap of 20 ms. A single
    // piece has no gap, so its 500 ms delay must not show. The read counts are minimums, as the
    // client may join pieces that arrive close together.
    const Case cases[] = {
        {"three pieces", 3, 100, "", body, 2, 180},
        {"three pieces of a range", 3, 100, "bytes=10-309", body.mid(10, 300), 2, 180},
        {"more pieces than bytes", 5, 20, "bytes=0-1", body.left(2), 2, 15},
        {"one piece", 1, 500, "", body, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer server;
        HttpRouteOptions pieced;
        pieced.pieces = c.pieces;
        pieced.pieceDelayMs = c.pieceDelayMs;
        server.AddRoute("GET", "/pieced", Canned(200, body), pieced);

        QNetworkAccessManager manager;
        manager.setProxy(QNetworkProxy::NoProxy);
        QNetworkRequest request{QUrl(server.BaseUrl() + "/pieced")};
        if (!c.range.isEmpty())
            request.setRawHeader("Range", c.range);
        std::unique_ptr<QNetworkReply> reply(manager.get(request));
        int readyReads = 0;
        QByteArray received;
        // Fetch reads once at the end and would hide the separate arrivals, so this test counts
        // the signals itself.
        QObject::connect(reply.get(), &QNetworkReply::readyRead, [&] {
            ++readyReads;
            received += reply->readAll();
        });
        QElapsedTimer clock;
        clock.start();
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        // Picks up bytes that were not yet read when the reply finished.
        received += reply->readAll();

        EXPECT_EQ(reply->error(), QNetworkReply::NoError);
        EXPECT_EQ(received, c.expected);
        EXPECT_GE(readyReads, c.minReadyReads);
        EXPECT_GE(clock.elapsed(), c.minElapsedMs);
        // An answer that took the full piece delay would mean that the server waited without a
        // second piece to send.
        if (c.pieces == 1) {
            EXPECT_LT(clock.elapsed(), c.pieceDelayMs);
        }
    }
}

TEST(LoopbackHttpServer, PiecedAnswerKeepsConnectionForNextRequest)
{
    LoopbackHttpServer server;
    HttpRouteOptions pieced;
    pieced.pieces = 4;
    pieced.pieceDelayMs = 10;
    server.AddRoute("GET", "/pieced", Canned(200, "abcdefgh"), pieced);
    server.AddRoute("GET", "/plain", Canned(200, "plain"));

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.Port());
    ASSERT_TRUE(socket.waitForConnected(5000));
    // The second request is already waiting while the first answer goes out in pieces, so the
    // server must not mix the two answers or lose the request.
    socket.write("GET /pieced HTTP/1.1\r\nHost: x\r\n\r\nGET /plain HTTP/1.1\r\nHost: x\r\n\r\n");
    QByteArray buffer;
    // Read in separate statements to fix the order in which responses are taken from the stream.
    const auto first = ReadResponse(socket, buffer);
    const auto second = ReadResponse(socket, buffer);
    EXPECT_EQ(first.first, 200);
    EXPECT_EQ(first.second, QByteArray("abcdefgh"));
    EXPECT_EQ(second.first, 200);
    EXPECT_EQ(second.second, QByteArray("plain"));
}

TEST(LoopbackHttpServer, CutAnswerEndsTheConnectionAfterItsBytes)
{
    LoopbackHttpServer server;
    const QByteArray body(1000, 'x');
    // Four equal pieces of the 1000 bytes would be 250 each, so a cut at 300 falls 50 bytes into
    // the second. With "bytes=500-" the count starts at byte 500, and 100 bytes still arrive. A
    // cut at 0 sends the head and no body.
    const struct
    {
        const char* name;
        int pieces;
        qint64 abortAfter;
        const char* range;
        int received; // body bytes before the connection ends
    } cases[] = {
        {"whole body, cut", 1, 300, "", 300},
        {"pieced, cut inside the second piece", 4, 300, "", 300},
        {"cut counts from the range's start", 1, 100, "bytes=500-", 100},
        {"cut before any byte", 1, 0, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpRouteOptions cut;
        cut.pieces = c.pieces;
        cut.abortAfterBytes = c.abortAfter;
        // Registering the path again replaces the route of the previous case.
        server.AddRoute("GET", "/cut", Canned(200, body), cut);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server.Port());
        ASSERT_TRUE(socket.waitForConnected(5000));
        socket.write(QByteArray("GET /cut HTTP/1.1\r\nHost: x\r\n") + (*c.range ? QByteArray("Range: ") + c.range + "\r\n" : "") + "\r\n");
        QByteArray received;
        // ReadResponse would wait for the full Content-Length and return nothing here, so the
        // bytes are gathered until the connection ends.
        while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000))
            received += socket.readAll();
        // Data that came together with the close may still be in the socket's buffer.
        received += socket.readAll();
        const int headEnd = received.indexOf("\r\n\r\n");
        ASSERT_GE(headEnd, 0);
        // Takes off the head and its four-byte blank line, leaving the body bytes received.
        EXPECT_EQ(c.received, received.size() - headEnd - 4);
    }
    // Off by default: the whole body.
    server.AddRoute("GET", "/whole", Canned(200, body));
    EXPECT_EQ(body, Fetch(server.BaseUrl() + "/whole").body);
    // "/cut" still has the last case's route, which ends the connection before any body byte, and
    // the client must report that as an error.
    const Reply broken = Fetch(server.BaseUrl() + "/cut");
    EXPECT_NE(QNetworkReply::NoError, broken.error);
}
