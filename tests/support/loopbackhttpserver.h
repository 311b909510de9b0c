// Tiny HTTP/1.1 server on 127.0.0.1 for tests of web clients.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

namespace TestSupport {

class LoopbackServerThread;

typedef QList<QPair<QByteArray, QByteArray>> HttpHeaders;

// One request as the server received it.
struct HttpRequest
{
    QByteArray method;
    QByteArray target;  // as sent: path and query
    QByteArray path;    // target without the query
    HttpHeaders headers;
    QByteArray body;

    // Value of the first header of that name (case-insensitive), empty when absent.
    QByteArray Header(const QByteArray& name) const;
};

// One answer: Content-Length and Connection are added by the server.
struct HttpResponse
{
    int status = 200;
    HttpHeaders headers;
    QByteArray body;
};

// How a route answers beyond its response.
struct HttpRouteOptions
{
    enum class RangeMode { Honour, Ignore };

    int delayMs = 0;                     // wait before answering (client time-outs)
    RangeMode range = RangeMode::Honour; // Honour: 206 + Content-Range; Ignore: always the whole body
    bool answerHead = true;              // a GET route also answers HEAD, without the body
    int pieces = 1;                      // the body goes out in this many parts (progress, slow senders)
    int pieceDelayMs = 0;                // pause before each part after the first
    qint64 abortAfterBytes = -1;         // the connection is cut after this many body bytes; -1: off
};

// Serves canned responses or handlers by method and path prefix from its own thread, so
// blocking clients in the test thread reach it too; records every request it receives.
class LoopbackHttpServer
{
public:
    typedef std::function<HttpResponse(const HttpRequest&)> Handler;

    struct Limits
    {
        int maxRequests = 10000; // then it stops accepting and answering
        int idleMs = 30000;      // idle connections are closed after this
    };

    LoopbackHttpServer();
    explicit LoopbackHttpServer(const Limits& limits);
    // Stops the server thread and waits for it.
    ~LoopbackHttpServer();

    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // An empty method matches every method. The longest matching prefix wins; among equal
    // prefixes the route added last. Requests no route matches get 404.
    void AddRoute(const QByteArray& method, const QByteArray& pathPrefix, const HttpResponse& response,
                  const HttpRouteOptions& options = HttpRouteOptions());
    // The handler runs on the server thread.
    void AddHandler(const QByteArray& method, const QByteArray& pathPrefix, Handler handler,
                    const HttpRouteOptions& options = HttpRouteOptions());

    // "http://127.0.0.1:<port>", no trailing "/".
    QString BaseUrl() const;
    quint16 Port() const;

    // Copies of the requests received so far, in arrival order.
    QList<HttpRequest> Requests() const;
    int RequestCount() const;
    void ClearRequests();

private:
    std::unique_ptr<LoopbackServerThread> m_thread;
};

} // namespace TestSupport
