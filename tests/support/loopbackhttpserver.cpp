/*
 * Runs a small HTTP/1.x server on its own thread so tests can make real requests over the loopback
 * interface. The test thread adds routes and reads the recorded requests through
 * LoopbackHttpServer, sharing both lists with the server thread under one mutex. Each accepted
 * socket gets a Connection, which buffers input, takes out one whole request, records it, finds
 * its route and streams the answer before looking at the next. Sockets, timers and handlers stay
 * on the server thread. Construction waits until the port is known, and destruction waits until
 * the thread has ended.
 */
#include "loopbackhttpserver.h"

#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <future>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace TestSupport {
namespace {

// Applies to the request line and headers together; a longer head is answered with 431.
const int kMaxHeaderBytes = 64 * 1024;
// 1 GiB also keeps a body length within int, which the buffer arithmetic in TakeRequest relies on.
const qint64 kMaxBodyBytes = qint64(1) << 30;
// Large bodies go to the socket in slices, never more than this ahead of the peer.
const qint64 kSliceBytes = 256 * 1024;
// Pump checks this mark before each slice, so the socket's buffer can pass it by up to one slice.
const qint64 kHighWaterBytes = 1024 * 1024;

// FindRoute hands out a copy of this, so a request in progress does not depend on the shared list.
struct Route
{
    // Empty matches every method.
    QByteArray method;
    QByteArray prefix;
    HttpResponse response;
    // When set, it is called for each request and the fixed response is not used.
    LoopbackHttpServer::Handler handler;
    HttpRouteOptions options;
};

// Gives the text for the status line; a status not listed still gets a valid line with a generic
// phrase.
QByteArray ReasonPhrase(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 413: return "Payload Too Large";
    case 416: return "Range Not Satisfiable";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// These statuses end at the blank line after the headers, so body bytes would be taken for the
// start of the next answer.
bool HasNoBody(int status)
{
    return (status >= 100 && status < 200) || status == 204 || status == 304;
}

// None means the Range header is ignored and the full body is sent; Unsatisfiable leads to a 416.
// ParseRange sets its outputs only for Satisfiable.
enum class RangeResult { None, Satisfiable, Unsatisfiable };

// One "bytes=" range against a body of `size` bytes; lists and malformed values are ignored.
RangeResult ParseRange(const QByteArray& value, qint64 size, qint64* first, qint64* last)
{
    const QByteArray header = value.trimmed();
    if (!header.startsWith("bytes=") || header.contains(','))
        return RangeResult::None;
    const QByteArray range = header.mid(6).trimmed();
    const int dash = range.indexOf('-');
    if (dash < 0)
        return RangeResult::None;
    const QByteArray a = range.left(dash).trimmed();
    const QByteArray b = range.mid(dash + 1).trimmed();
    bool okA = false;
    bool okB = false;
    // The suffix form asks for the last bytes: "bytes=-500" of 2000 gives 1500 to 1999. A suffix
    // longer than the body gives the whole body, and a bare "-" fails the number parse and is
    // ignored.
    if (a.isEmpty()) {
        const qint64 suffix = b.toLongLong(&okB);
        if (!okB || suffix < 0)
            return RangeResult::None;
        if (suffix == 0 || size == 0)
            return RangeResult::Unsatisfiable;
        *first = qMax<qint64>(0, size - suffix);
        *last = size - 1;
        return RangeResult::Satisfiable;
    }
    const qint64 start = a.toLongLong(&okA);
    if (!okA || start < 0)
        return RangeResult::None;
    // A missing end means up to the last byte, and an end past the body is clamped:
    // "bytes=900-5000" of 1000 gives 900 to 999. An end before the start is malformed and so
    // ignored, not refused.
    qint64 end = size - 1;
    if (!b.isEmpty()) {
        end = b.toLongLong(&okB);
        if (!okB || end < start)
            return RangeResult::None;
    }
    // This also catches an empty body, where no start position exists.
    if (start >= size)
        return RangeResult::Unsatisfiable;
    *first = start;
    *last = qMin(end, size - 1);
    return RangeResult::Satisfiable;
}

// HTTP header names ignore case; the same comparison serves for the Connection and Expect values.
bool SameName(const QByteArray& a, const QByteArray& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// Returns the first header of that name. A header that is absent and one with an empty value look
// the same to the caller.
QByteArray HttpRequest::Header(const QByteArray& name) const
{
    for (const auto& header : headers)
        if (SameName(header.first, name))
            return header.second;
    return QByteArray();
}

// Owns the listening socket and the connections; everything in it runs on its own thread.
class LoopbackServerThread : public QThread
{
public:
    explicit LoopbackServerThread(const LoopbackHttpServer::Limits& limits) : m_limits(limits) {}

    // Server thread only.
    bool FindRoute(const HttpRequest& request, Route* route) const;
    void Record(const HttpRequest& request);
    // Counts a request; false once the limit is passed (then the listener is closed).
    bool Admit();

    LoopbackHttpServer::Limits m_limits;
    // Written once by the LoopbackHttpServer constructor after the thread has reported it, then
    // only read, so it needs no lock.
    quint16 m_port = 0;
    // Carries the port, or 0 on failure, from run() to the waiting constructor.
    std::promise<quint16> m_ready;

    // Guards m_routes and m_requests, which the test thread and the server thread both use.
    mutable QMutex m_mutex;
    QList<Route> m_routes;
    QList<HttpRequest> m_requests;

private:
    void run() override;

    // Points to a local of run() and is set only while that object exists.
    QTcpServer* m_listener = nullptr;
    // Touched by the server thread alone, hence no lock.
    int m_admitted = 0;
};

namespace {

// One client connection: parses requests in order and streams the answers back.
class Connection : public QObject
{
public:
    Connection(LoopbackServerThread* server, QTcpSocket* socket, QObject* parent);

private:
    void OnReadyRead();
    void ProcessInput();
    // False when the buffered input does not hold a whole request yet.
    bool TakeRequest(HttpRequest* request, bool* keepAlive);
    void Dispatch(const HttpRequest& request, bool keepAlive);
    void Answer(const HttpRequest& request, HttpResponse response, const HttpRouteOptions& options, bool keepAlive);
    void SendError(int status);
    void Pump();
    void NextPiece();
    void Finish();

    LoopbackServerThread* m_server;
    QTcpSocket* m_socket;
    QTimer m_idle;
    // Bytes received but not yet consumed; it may hold part of a request or several requests in a
    // row.
    QByteArray m_input;
    bool m_busy = false;     // a request is being answered
    bool m_continueSent = false;
    // Once set, new input is discarded and no further request is taken.
    bool m_closing = false;
    // The answer being streamed: a slice of a shared body.
    QByteArray m_body;
    qint64 m_bodyPos = 0;
    qint64 m_bodyEnd = 0;
    // Pieced answers: bytes up to m_pieceEnd may go out now; the timer releases the next piece.
    qint64 m_bodyStart = 0;
    qint64 m_pieceEnd = 0;
    int m_pieces = 1;
    int m_piecesSent = 0;
    qint64 m_cutAt = -1; // the body position where the connection is cut; -1: never
    QTimer m_pieceTimer;
    bool m_streaming = false;
    bool m_closeAfter = false;
};

// The connection deletes itself when its socket disconnects, so every way of ending it goes
// through closing the socket.
Connection::Connection(LoopbackServerThread* server, QTcpSocket* socket, QObject* parent)
    : QObject(parent), m_server(server), m_socket(socket)
{
    // The socket arrives as a child of the listener; taking it over makes it die with this
    // connection.
    socket->setParent(this);
    m_idle.setSingleShot(true);
    m_idle.setInterval(server->m_limits.idleMs);
    // The idle timer runs only while waiting for a request and is stopped while one is being
    // answered.
    connect(&m_idle, &QTimer::timeout, this, [this] { m_socket->abort(); });
    connect(socket, &QTcpSocket::readyRead, this, [this] { OnReadyRead(); });
    connect(socket, &QTcpSocket::bytesWritten, this, [this] { Pump(); });
    connect(socket, &QTcpSocket::disconnected, this, [this] { deleteLater(); });
    m_pieceTimer.setSingleShot(true);
    connect(&m_pieceTimer, &QTimer::timeout, this, [this] { NextPiece(); });
    m_idle.start();
    // Bytes that came in before readyRead was connected may raise no further signal, so they are
    // picked up here.
    if (socket->bytesAvailable() > 0)
        OnReadyRead();
}

void Connection::OnReadyRead()
{
    // Acknowledge at once: a client that sends a request's head and body in two writes waits
    // for this acknowledgement before the body (Nagle), and a delayed one costs it 40 ms.
    const int quickAck = 1;
    // Linux does not keep quick acknowledgement switched on permanently, so it is requested on
    // every read.
    setsockopt(int(m_socket->socketDescriptor()), IPPROTO_TCP, TCP_QUICKACK, &quickAck, sizeof quickAck);
    m_input += m_socket->readAll();
    if (m_closing) {
        m_input.clear();
        return;
    }
    // While an answer is under way, input is only buffered; Finish returns to it, which keeps
    // answers in request order.
    if (!m_busy)
        ProcessInput();
}

// Handles at most one request per call. If none is complete, the idle timer starts afresh, so each
// new part of a slow request extends the wait.
void Connection::ProcessInput()
{
    HttpRequest request;
    bool keepAlive = true;
    if (TakeRequest(&request, &keepAlive))
        Dispatch(request, keepAlive);
    else if (!m_closing && !m_busy)
        m_idle.start();
}

// Nothing is removed from m_input until the whole request is there, so an incomplete one is parsed
// again from the start on the next read. A malformed one is answered through SendError, which also
// closes the connection.
bool Connection::TakeRequest(HttpRequest* request, bool* keepAlive)
{
    const int headEnd = m_input.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        if (m_input.size() > kMaxHeaderBytes)
            SendError(431);
        return false;
    }
    // A head that is too long can also arrive complete, terminator included, so the limit is
    // tested here as well.
    if (headEnd > kMaxHeaderBytes) {
        SendError(431);
        return false;
    }
    // Splitting at the line feed leaves a carriage return on each line, which the trimming below
    // removes.
    const QList<QByteArray> lines = m_input.left(headEnd).split('\n');
    const QList<QByteArray> parts = lines.first().trimmed().split(' ');
    if (parts.size() != 3 || !parts[2].startsWith("HTTP/1.")) {
        SendError(400);
        return false;
    }
    request->method = parts[0];
    request->target = parts[1];
    const int query = request->target.indexOf('?');
    request->path = query < 0 ? request->target : request->target.left(query);
    request->headers.clear();
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const int colon = line.indexOf(':');
        // Covers both a line without a colon (-1) and one with an empty name (0).
        if (colon <= 0) {
            SendError(400);
            return false;
        }
        request->headers.append(qMakePair(line.left(colon).trimmed(), line.mid(colon + 1).trimmed()));
    }

    // Chunked bodies are not decoded. Going on would take the chunks for the next request.
    if (!request->Header("Transfer-Encoding").isEmpty()) {
        SendError(501);
        return false;
    }
    qint64 length = 0;
    const QByteArray lengthText = request->Header("Content-Length");
    if (!lengthText.isEmpty()) {
        bool ok = false;
        length = lengthText.toLongLong(&ok);
        if (!ok || length < 0) {
            SendError(400);
            return false;
        }
        if (length > kMaxBodyBytes) {
            SendError(413);
            return false;
        }
    }
    // The 4 is the blank-line terminator. With the head ending at 100 and a Content-Length of 20,
    // the body starts at 104 and 124 bytes are consumed; whatever follows stays buffered as the
    // next request.
    const qint64 available = m_input.size() - (headEnd + 4);
    if (available < length) {
        // Clients that wait for "100 Continue" would otherwise pause before sending the body.
        if (!m_continueSent && SameName(request->Header("Expect"), "100-continue")) {
            // The same request is parsed again on each read, so this flag keeps the interim answer
            // from going out twice.
            m_continueSent = true;
            m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
        }
        return false;
    }
    request->body = m_input.mid(headEnd + 4, int(length));
    m_input.remove(0, headEnd + 4 + int(length));
    m_continueSent = false;

    // HTTP/1.0 closes unless asked to keep the connection, while later 1.x versions keep it unless
    // asked to close.
    const QByteArray connection = request->Header("Connection");
    if (parts[2] == "HTTP/1.0")
        *keepAlive = SameName(connection, "keep-alive");
    else
        *keepAlive = !SameName(connection, "close");
    return true;
}

// Takes a complete request through the limit, the record and the route to Answer. A request over
// the limit is cut off without an answer and is not recorded.
void Connection::Dispatch(const HttpRequest& request, bool keepAlive)
{
    if (!m_server->Admit()) {
        m_closing = true;
        m_socket->abort();
        return;
    }
    // Recording comes before routing, so requests that end in a 404 are listed too.
    m_server->Record(request);
    // Stays set during a delayed answer as well, so a following request cannot overtake it.
    m_busy = true;
    m_idle.stop();

    Route route;
    if (!m_server->FindRoute(request, &route)) {
        HttpResponse missing;
        missing.status = 404;
        Answer(request, missing, HttpRouteOptions(), keepAlive);
        return;
    }
    // The handler runs on the server thread with the mutex released, so it may call back into the
    // server's routes and requests. Data it shares with the test needs its own locking.
    HttpResponse response = route.handler ? route.handler(request) : route.response;
    if (route.options.delayMs > 0) {
        // The timer belongs to this connection, so a client that gives up cancels it.
        QTimer::singleShot(route.options.delayMs, this, [this, request, response, options = route.options, keepAlive] {
            Answer(request, response, options, keepAlive);
        });
        return;
    }
    Answer(request, response, route.options, keepAlive);
}

// Settles the range, status and headers, writes the head, then sets up the streaming state and
// releases the first piece. The response is taken by value because a range changes its status.
void Connection::Answer(const HttpRequest& request, HttpResponse response, const HttpRouteOptions& options, bool keepAlive)
{
    const bool head = request.method == "HEAD";
    qint64 first = 0;
    qint64 length = response.body.size();
    QByteArray contentRange;
    const QByteArray rangeHeader = request.Header("Range");
    // Ranges apply only to a plain 200 answer to GET or HEAD; a route's error or redirect goes out
    // as it is.
    if (options.range == HttpRouteOptions::RangeMode::Honour && response.status == 200 && !rangeHeader.isEmpty()
        && (request.method == "GET" || head)) {
        qint64 last = 0;
        const qint64 size = response.body.size();
        switch (ParseRange(rangeHeader, size, &first, &last)) {
        // For a body of 1000 and "bytes=200-299" this gives a length of 100 and "bytes
        // 200-299/1000".
        case RangeResult::Satisfiable:
            response.status = 206;
            length = last - first + 1;
            contentRange = "bytes " + QByteArray::number(first) + "-" + QByteArray::number(last) + "/" + QByteArray::number(size);
            break;
        case RangeResult::Unsatisfiable:
            response.status = 416;
            first = 0;
            length = 0;
            contentRange = "bytes */" + QByteArray::number(size);
            break;
        case RangeResult::None:
            break;
        }
    }
    if (HasNoBody(response.status))
        length = 0;

    QByteArray headText = "HTTP/1.1 " + QByteArray::number(response.status) + " " + ReasonPhrase(response.status) + "\r\n";
    for (const auto& header : response.headers) {
        // Both are written below from what is really sent; a second, different value would confuse
        // the client about where the answer ends.
        if (SameName(header.first, "Content-Length") || SameName(header.first, "Connection"))
            continue;
        headText += header.first + ": " + header.second + "\r\n";
    }
    if (options.range == HttpRouteOptions::RangeMode::Honour && (response.status == 200 || response.status == 206))
        headText += "Accept-Ranges: bytes\r\n";
    if (!contentRange.isEmpty())
        headText += "Content-Range: " + contentRange + "\r\n";
    // HTTP forbids Content-Length on 1xx and 204. For HEAD the length is still the one GET would
    // report, though no body follows.
    if (response.status >= 200 && response.status != 204)
        headText += "Content-Length: " + QByteArray::number(length) + "\r\n";
    headText += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";

    m_socket->write(headText);
    // The member keeps the bytes alive while Pump works through them over several calls.
    m_body = head ? QByteArray() : response.body;
    m_bodyPos = head ? 0 : first;
    m_bodyEnd = head ? 0 : first + length;
    m_bodyStart = m_bodyPos;
    // There are never more pieces than bytes: 10 pieces of a 3-byte body become 3. An empty body
    // counts as one piece, so the division in NextPiece is defined.
    m_pieces = int(qBound<qint64>(1, options.pieces, qMax<qint64>(1, m_bodyEnd - m_bodyStart)));
    m_piecesSent = 0;
    m_pieceTimer.setInterval(qMax(0, options.pieceDelayMs));
    // The announced Content-Length stays the full one, so a cut shows as a truncated transfer: a
    // body of 1000 cut after 300 still announces 1000. A cut at or beyond the end has no effect.
    m_cutAt = options.abortAfterBytes >= 0 ? qMin(m_bodyEnd, m_bodyStart + options.abortAfterBytes) : -1;
    m_closeAfter = !keepAlive;
    m_streaming = true;
    NextPiece();
}

// Each end is computed from the start, so rounding does not add up: 10 bytes in 3 pieces end at 3,
// 6 and 10.
void Connection::NextPiece()
{
    ++m_piecesSent;
    m_pieceEnd = m_bodyStart + (m_bodyEnd - m_bodyStart) * m_piecesSent / m_pieces;
    Pump();
}

// Both flags are set before Answer, because an empty body finishes inside that call, and Finish
// then has to see that the connection is closing.
void Connection::SendError(int status)
{
    m_closing = true;
    m_busy = true;
    m_idle.stop();
    m_input.clear();
    HttpResponse response;
    response.status = status;
    Answer(HttpRequest(), response, HttpRouteOptions(), false);
}

// Called for each new piece and whenever the socket has sent something; it continues from
// m_bodyPos, so repeated calls are harmless.
void Connection::Pump()
{
    if (!m_streaming)
        return;
    const qint64 end = m_cutAt >= 0 ? qMin(m_pieceEnd, m_cutAt) : m_pieceEnd;
    while (m_bodyPos < end && m_socket->bytesToWrite() < kHighWaterBytes) {
        const qint64 slice = qMin(kSliceBytes, end - m_bodyPos);
        const qint64 written = m_socket->write(m_body.constData() + m_bodyPos, slice);
        if (written <= 0) {
            m_socket->abort();
            return;
        }
        m_bodyPos += written;
    }
    // The socket's buffer is full; bytesWritten brings control back here.
    if (m_bodyPos < end)
        return;
    if (m_cutAt >= 0 && m_bodyPos >= m_cutAt && m_bodyPos < m_bodyEnd) {
        // A broken transfer: what was written goes out, then the connection closes.
        m_streaming = false;
        m_closing = true;
        m_socket->disconnectFromHost();
        return;
    }
    // The pause begins once the piece has been handed to the socket. The isActive test keeps later
    // bytesWritten signals from starting it over.
    if (m_bodyPos >= m_bodyEnd)
        Finish();
    else if (!m_pieceTimer.isActive())
        m_pieceTimer.start();
}

// The state is reset before ProcessInput, which may begin the next answer at once.
void Connection::Finish()
{
    m_streaming = false;
    m_body = QByteArray();
    m_busy = false;
    if (m_closeAfter || m_closing) {
        m_closing = true;
        // Closes only after pending data has been sent, unlike abort, which drops it.
        m_socket->disconnectFromHost();
        return;
    }
    // A request already in the buffer raises no new readyRead, so it has to be looked for here.
    ProcessInput();
}

} // namespace

// The longest matching prefix wins, and among equal ones the route added last, so a test can
// override an earlier route. For "/a/b/c", "/a/b" beats "/a". Prefixes are plain text, so "/a"
// also matches "/abc".
bool LoopbackServerThread::FindRoute(const HttpRequest& request, Route* route) const
{
    QMutexLocker lock(&m_mutex);
    const Route* best = nullptr;
    for (const Route& candidate : m_routes) {
        const bool methodMatches = candidate.method.isEmpty() || candidate.method == request.method
                                   || (request.method == "HEAD" && candidate.method == "GET" && candidate.options.answerHead);
        if (!methodMatches || !request.path.startsWith(candidate.prefix))
            continue;
        if (!best || candidate.prefix.size() >= best->prefix.size())
            best = &candidate;
    }
    if (!best)
        return false;
    *route = *best;
    return true;
}

void LoopbackServerThread::Record(const HttpRequest& request)
{
    QMutexLocker lock(&m_mutex);
    m_requests.append(request);
}

// With a limit of 3, the third request is still served but closes the listener; a fourth on a
// connection kept alive is refused.
bool LoopbackServerThread::Admit()
{
    if (m_admitted >= m_limits.maxRequests)
        return false;
    if (++m_admitted == m_limits.maxRequests)
        m_listener->close();
    return true;
}

// The listener and the connections are locals, so they are created and destroyed on the thread
// that uses them. The connections are declared last and therefore go first.
void LoopbackServerThread::run()
{
    QTcpServer listener;
    QObject connections;
    // Port 0 lets the system choose a free port, so servers in parallel tests do not clash.
    if (!listener.listen(QHostAddress::LocalHost, 0)) {
        m_ready.set_value(0);
        return;
    }
    m_listener = &listener;
    QObject::connect(&listener, &QTcpServer::newConnection, &connections, [this, &listener, &connections] {
        while (QTcpSocket* socket = listener.nextPendingConnection()) {
            // The head and the body go out in separate sends; without this the body waits for
            // the client's delayed acknowledgement of the head on every kept-alive request.
            socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            new Connection(this, socket, &connections);
        }
    });
    // From here the constructor can return; connections made before exec() starts wait in the
    // listen queue.
    m_ready.set_value(listener.serverPort());
    exec();
    m_listener = nullptr;
}

LoopbackHttpServer::LoopbackHttpServer() : LoopbackHttpServer(Limits()) {}

// Blocks until run() has reported a port. A failure to listen is recorded as a test failure, and
// the object stays usable with port 0.
LoopbackHttpServer::LoopbackHttpServer(const Limits& limits) : m_thread(std::make_unique<LoopbackServerThread>(limits))
{
    std::future<quint16> port = m_thread->m_ready.get_future();
    m_thread->start();
    m_thread->m_port = port.get();
    if (m_thread->m_port == 0)
        ADD_FAILURE() << "LoopbackHttpServer could not listen on 127.0.0.1";
}

// Waiting matters: a QThread must not be destroyed while it runs, and handlers may use objects of
// the test until run() has returned.
LoopbackHttpServer::~LoopbackHttpServer()
{
    m_thread->quit();
    m_thread->wait();
}

// May be called while the server is running; the route counts from the next request that is looked
// up.
void LoopbackHttpServer::AddRoute(const QByteArray& method, const QByteArray& pathPrefix, const HttpResponse& response,
                                  const HttpRouteOptions& options)
{
    QMutexLocker lock(&m_thread->m_mutex);
    m_thread->m_routes.append(Route{method, pathPrefix, response, Handler(), options});
}

// The handler is kept for the life of the server, so what it captures must last as long.
void LoopbackHttpServer::AddHandler(const QByteArray& method, const QByteArray& pathPrefix, Handler handler,
                                    const HttpRouteOptions& options)
{
    QMutexLocker lock(&m_thread->m_mutex);
    m_thread->m_routes.append(Route{method, pathPrefix, HttpResponse(), std::move(handler), options});
}

QString LoopbackHttpServer::BaseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_thread->m_port);
}

quint16 LoopbackHttpServer::Port() const
{
    return m_thread->m_port;
}

// Returns a snapshot; requests that arrive later do not appear in it.
QList<HttpRequest> LoopbackHttpServer::Requests() const
{
    QMutexLocker lock(&m_thread->m_mutex);
    return m_thread->m_requests;
}

int LoopbackHttpServer::RequestCount() const
{
    QMutexLocker lock(&m_thread->m_mutex);
    return m_thread->m_requests.size();
}

// Empties only the record. The count against the request limit goes on.
void LoopbackHttpServer::ClearRequests()
{
    QMutexLocker lock(&m_thread->m_mutex);
    m_thread->m_requests.clear();
}

} // namespace TestSupport
