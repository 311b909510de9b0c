/*
 * Answers a small part of the MongoDB wire protocol on a loopback port, keeping inserted documents
 * in memory so that a real client driver can be tested without a database. One thread runs Serve,
 * which polls all sockets, collects bytes per connection and hands them to HandleMessages;
 * HandleMessage unpacks a message, RunCommand builds the answer, and the framed reply waits in the
 * connection's output buffer until the socket takes it. A false result from these handlers travels
 * back to Serve, which closes the connection. The stored documents are shared with the calling
 * thread and guarded by m_mutex.
 */
#include "loopbackmongoserver.h"

#include <bson/bson.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <list>

namespace TestSupport {

namespace {

const int32_t kOpReply = 1;
const int32_t kOpQuery = 2004;
const int32_t kOpMsg = 2013;
const size_t kHeaderSize = 16;
// Larger messages are refused: nothing a test sends comes near.
const int32_t kMaxMessage = 48000000;

// Reads a little-endian number byte by byte, so neither alignment nor host byte order matters: D4
// 07 00 00 gives 0x07D4 = 2004. Four readable bytes at p are the caller's duty.
int32_t GetI32(const uint8_t* p)
{
    // Unsigned, so that shifting a byte into the top bit is well defined; the sign comes back with
    // the final cast.
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(p[i]) << (8 * i);
    return int32_t(v);
}

// Counterpart of GetI32: appends the lowest byte first.
void PutI32(std::vector<uint8_t>& out, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(uint32_t(value) >> (8 * i)));
}

// A document that starts at p and fits into n bytes; its length, or 0.
size_t DocumentLength(const uint8_t* p, size_t n)
{
    // The smallest BSON document is 5 bytes: its 4-byte length and the closing zero.
    if (n < 5)
        return 0;
    const int32_t nLength = GetI32(p);
    // The lower bound is tested first, so a negative length is rejected before the cast would turn
    // it into a huge size. The elements inside are not checked here.
    return nLength >= 5 && size_t(nLength) <= n ? size_t(nLength) : 0;
}

// Copies the encoded bytes, so the result outlives the bson_t, which RunCommand destroys right
// afterwards.
LoopbackMongoServer::Document Bytes(const bson_t* pDoc)
{
    const uint8_t* p = bson_get_data(pDoc);
    return LoopbackMongoServer::Document(p, p + pDoc->len);
}

// Whether the two elements hold the same value; numbers compare by value.
bool SameValue(const bson_iter_t& a, const bson_iter_t& b)
{
    // Comes before the type check because a client may send a number in another width than the
    // stored one: int32 5 matches double 5.0.
    if (BSON_ITER_HOLDS_NUMBER(&a) && BSON_ITER_HOLDS_NUMBER(&b))
        return bson_iter_as_double(&a) == bson_iter_as_double(&b);
    if (bson_iter_type(&a) != bson_iter_type(&b))
        return false;
    if (BSON_ITER_HOLDS_UTF8(&a))
        return std::strcmp(bson_iter_utf8(&a, nullptr), bson_iter_utf8(&b, nullptr)) == 0;
    // bson_iter_value fills a cache inside the iterator and so takes it non-const; the const_cast
    // holds as long as callers pass iterators that are not const objects, as Find does.
    const bson_value_t* va = bson_iter_value(const_cast<bson_iter_t*>(&a));
    const bson_value_t* vb = bson_iter_value(const_cast<bson_iter_t*>(&b));
    // Lengths are compared first, so memcmp stays within both buffers. The binary subtype plays no
    // part.
    if (va->value_type == BSON_TYPE_BINARY)
        return va->value.v_binary.data_len == vb->value.v_binary.data_len &&
               std::memcmp(va->value.v_binary.data, vb->value.v_binary.data, va->value.v_binary.data_len) == 0;
    if (va->value_type == BSON_TYPE_BOOL)
        return va->value.v_bool == vb->value.v_bool;
    if (va->value_type == BSON_TYPE_DATE_TIME)
        return va->value.v_datetime == vb->value.v_datetime;
    // Types not handled above, such as ObjectId or embedded documents, never count as equal, so a
    // filter on one of them finds nothing.
    return false;
}

} // namespace

// State of one client between poll rounds: bytes received but not yet a whole message, and reply
// bytes not yet sent. It has no destructor that closes fd; Serve does that when it drops the entry
// or ends.
struct LoopbackMongoServer::Connection
{
    int fd = -1;
    std::vector<uint8_t> in;
    std::vector<uint8_t> out;
};

// Sets up the listening socket before the thread starts, so a client can connect as soon as the
// constructor returns. If a step fails, no thread is started.
LoopbackMongoServer::LoopbackMongoServer()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port; getsockname below reads back which one, so
    // parallel tests don't collide.
    addr.sin_port = 0;
    socklen_t nLen = sizeof(addr);
    // The pipe is created last in the chain, so on failure the socket is the one descriptor to
    // close.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &nLen) != 0 || ::pipe2(m_aWakeFds, O_CLOEXEC) != 0)
    {
        ::close(fd);
        return;
    }
    // Descriptors and port must be stored before the thread is created, because Serve reads the
    // members at once.
    m_nListenFd = fd;
    m_nPort = ntohs(addr.sin_port);
    m_thread = std::thread([this] { Serve(); });
}

LoopbackMongoServer::~LoopbackMongoServer()
{
    if (m_thread.joinable())
    {
        // Serve sleeps in poll without a time-out; a byte in the pipe wakes it and ends its loop.
        // The descriptors are closed after the join, as the thread still uses them until then.
        const char c = 0;
        (void)::write(m_aWakeFds[1], &c, 1);
        m_thread.join();
    }
    for (int fd : {m_nListenFd, m_aWakeFds[0], m_aWakeFds[1]})
        if (fd >= 0)
            ::close(fd);
}

// The options are appended as they are, without escaping; several are joined with "&" by the
// caller.
std::string LoopbackMongoServer::Uri(const std::string& options) const
{
    return "mongodb://127.0.0.1:" + std::to_string(m_nPort) + "/?" + options;
}

// Returns a copy made under the lock, so the caller can go through it while the server thread
// stores more. The key has the form "database.collection"; an unknown one gives an empty list.
std::vector<LoopbackMongoServer::Document> LoopbackMongoServer::Documents(const std::string& strNamespace) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_documents.find(strNamespace);
    return it == m_documents.end() ? std::vector<Document>() : it->second;
}

// Body of the server thread. All connections are served in turn here, so their buffers need no
// lock.
void LoopbackMongoServer::Serve()
{
    std::list<Connection> connections;
    for (;;)
    {
        // Rebuilt each round: entry 0 is the wake pipe, entry 1 the listener, and from 2 on the
        // connections in list order. The loop below relies on this order.
        std::vector<pollfd> fds;
        fds.push_back({m_aWakeFds[0], POLLIN, 0});
        fds.push_back({m_nListenFd, POLLIN, 0});
        // POLLOUT is requested only while output is waiting; an idle socket is nearly always
        // writable, and poll would return at once in a busy loop.
        for (const Connection& c : connections)
            fds.push_back({c.fd, short(POLLIN | (c.out.empty() ? 0 : POLLOUT)), 0});
        if (::poll(fds.data(), fds.size(), -1) < 0)
            continue;
        if (fds[0].revents)
            break;
        if (fds[1].revents & POLLIN)
        {
            const int fd = ::accept4(m_nListenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0)
            {
                connections.push_back(Connection());
                connections.back().fd = fd;
                // Counts accepted connections, not open ones: closing does not lower it.
                ++m_nConnections;
            }
        }
        // i advances with each connection, kept or erased, so it stays in step with the fds entry
        // made for it.
        size_t i = 2;
        for (auto it = connections.begin(); it != connections.end(); ++i)
        {
            Connection& c = *it;
            bool bKeep = true;
            // A connection accepted in this round stands at the end of the list and has no fds
            // entry yet; the bound check skips it until the next poll.
            if (i < fds.size() && (fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
            {
                uint8_t buffer[65536];
                const ssize_t n = ::recv(c.fd, buffer, sizeof(buffer), 0);
                // 0 means the peer has closed, a negative value an error; both end the connection.
                bKeep = n > 0;
                if (bKeep)
                {
                    c.in.insert(c.in.end(), buffer, buffer + n);
                    bKeep = HandleMessages(c);
                }
            }
            if (bKeep && !c.out.empty())
            {
                // MSG_DONTWAIT keeps a slow reader from blocking the other clients, since the
                // socket itself is in blocking mode. MSG_NOSIGNAL turns a closed peer into an
                // error instead of a SIGPIPE that would end the test process.
                const ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0)
                    c.out.erase(c.out.begin(), c.out.begin() + n);
                else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                    bKeep = false;
            }
            if (bKeep)
            {
                ++it;
                continue;
            }
            ::close(c.fd);
            it = connections.erase(it);
        }
    }
    for (Connection& c : connections)
        ::close(c.fd);
}

// Takes complete messages off the front of the input. TCP keeps no message borders: with 100 bytes
// holding a 60-byte message and 40 bytes of a 90-byte one, the first is handled and erased, the 40
// stay for the next read. False means the connection must be closed.
bool LoopbackMongoServer::HandleMessages(Connection& connection)
{
    while (connection.in.size() >= kHeaderSize)
    {
        const uint8_t* p = connection.in.data();
        const int32_t nLength = GetI32(p);
        // The length field counts the header too, so less than 16 is malformed and would make the
        // subtraction below wrap around.
        if (nLength < int32_t(kHeaderSize) || nLength > kMaxMessage)
            return false;
        if (connection.in.size() < size_t(nLength))
            return true;
        if (!HandleMessage(connection, GetI32(p + 4), GetI32(p + 12), p + kHeaderSize, size_t(nLength) - kHeaderSize))
            return false;
        // Erased only after handling, because p points into this buffer.
        connection.in.erase(connection.in.begin(), connection.in.begin() + nLength);
    }
    return true;
}

// Unpacks either message form into a command body plus document sequences, runs it, and appends
// the reply in the same form as the request.
bool LoopbackMongoServer::HandleMessage(Connection& connection, int32_t nRequestId, int32_t nOpCode,
                                        const uint8_t* pBody, size_t nBodyLength)
{
    Document body;
    std::map<std::string, std::vector<Document>> sequences;
    if (nOpCode == kOpQuery)
    {
        // flags, collection name, skip, return count, the query.
        const void* pEnd = nBodyLength > 4 ? std::memchr(pBody + 4, 0, nBodyLength - 4) : nullptr;
        if (!pEnd)
            return false;
        // Skips the name's terminator and the two 4-byte numbers after it. For "admin.$cmd" the
        // zero byte is at 14, so the query starts at 14 + 1 + 8 = 23.
        const size_t nQuery = size_t(static_cast<const uint8_t*>(pEnd) - pBody) + 1 + 8;
        const size_t nDoc = nQuery < nBodyLength ? DocumentLength(pBody + nQuery, nBodyLength - nQuery) : 0;
        if (nDoc == 0)
            return false;
        body.assign(pBody + nQuery, pBody + nQuery + nDoc);
    }
    else if (nOpCode == kOpMsg)
    {
        if (nBodyLength < 4)
            return false;
        const uint32_t nFlags = uint32_t(GetI32(pBody));
        // Flag bit 0 announces a 4-byte checksum at the end; it is left out of the sections and
        // not verified.
        size_t nEnd = nBodyLength - ((nFlags & 1) ? 4 : 0);
        for (size_t pos = 4; pos < nEnd;)
        {
            const uint8_t kind = pBody[pos++];
            if (kind == 0)
            {
                const size_t n = DocumentLength(pBody + pos, nEnd - pos);
                if (n == 0)
                    return false;
                body.assign(pBody + pos, pBody + pos + n);
                pos += n;
                continue;
            }
            if (kind != 1 || nEnd - pos < 4)
                return false;
            // The section size includes its own 4 bytes, and at least the terminator of the
            // identifier must follow, hence the minimum of 5.
            const int32_t nSize = GetI32(pBody + pos);
            if (nSize < 5 || size_t(nSize) > nEnd - pos)
                return false;
            const size_t nSectionEnd = pos + size_t(nSize);
            // The search stops at the section end, which guarantees a terminator before the
            // identifier is read as a C string.
            const void* pNul = std::memchr(pBody + pos + 4, 0, nSectionEnd - pos - 4);
            if (!pNul)
                return false;
            const std::string strId(reinterpret_cast<const char*>(pBody + pos + 4));
            for (size_t d = size_t(static_cast<const uint8_t*>(pNul) - pBody) + 1; d < nSectionEnd;)
            {
                const size_t n = DocumentLength(pBody + d, nSectionEnd - d);
                if (n == 0)
                    return false;
                sequences[strId].emplace_back(pBody + d, pBody + d + n);
                d += n;
            }
            pos = nSectionEnd;
        }
        if (body.empty())
            return false;
    }
    else
    {
        return false;
    }

    Document reply;
    if (!RunCommand(body, sequences, reply))
        return false;

    std::vector<uint8_t>& out = connection.out;
    // Earlier replies may still be waiting in the buffer, so this one's start is remembered. Its
    // length is written as 0 and patched below once the size is known.
    const size_t nStart = out.size();
    PutI32(out, 0);
    PutI32(out, nRequestId + 1000000);
    // Repeats the request's id in the reply's third field, by which the client pairs the two.
    PutI32(out, nRequestId);
    if (nOpCode == kOpQuery)
    {
        PutI32(out, kOpReply);
        PutI32(out, 0);                       // response flags
        out.insert(out.end(), 8, uint8_t(0)); // cursor id
        PutI32(out, 0);                       // starting from
        PutI32(out, 1);                       // documents returned
    }
    else
    {
        PutI32(out, kOpMsg);
        PutI32(out, 0);
        out.push_back(0);
    }
    out.insert(out.end(), reply.begin(), reply.end());
    // For a 17-byte document holding just "ok", the second form gives 16 + 4 + 1 + 17 = 38.
    const int32_t nTotal = int32_t(out.size() - nStart);
    for (int i = 0; i < 4; ++i)
        out[nStart + size_t(i)] = uint8_t(uint32_t(nTotal) >> (8 * i));
    return true;
}

// Builds the reply document for one command. False means no reply and a closed connection; a
// command that is merely unknown still gets an error reply and true.
bool LoopbackMongoServer::RunCommand(const Document& body, const std::map<std::string, std::vector<Document>>& sequences,
                                     Document& reply)
{
    bson_t command;
    bson_iter_t it;
    if (!bson_init_static(&command, body.data(), body.size()) || !bson_iter_init(&it, &command) || !bson_iter_next(&it))
        return false;
    // The first key of a command names it, and its value is the collection where there is one:
    // {insert: "logs", $db: "test"} yields the namespace "test.logs".
    const std::string strName = bson_iter_key(&it);
    const std::string strTarget = BSON_ITER_HOLDS_UTF8(&it) ? bson_iter_utf8(&it, nullptr) : std::string();
    bson_iter_t dbIt;
    const std::string strDb =
        bson_iter_init_find(&dbIt, &command, "$db") && BSON_ITER_HOLDS_UTF8(&dbIt) ? bson_iter_utf8(&dbIt, nullptr) : "";
    const std::string strNamespace = strDb + "." + strTarget;

    bson_t* pReply = bson_new();
    if (strName == "isMaster" || strName == "ismaster" || strName == "hello")
    {
        BSON_APPEND_BOOL(pReply, "ismaster", true);
        BSON_APPEND_BOOL(pReply, "isWritablePrimary", true);
        BSON_APPEND_BOOL(pReply, "helloOk", true);
        BSON_APPEND_INT32(pReply, "maxBsonObjectSize", 16777216);
        // Announces the same limit that HandleMessages enforces.
        BSON_APPEND_INT32(pReply, "maxMessageSizeBytes", kMaxMessage);
        BSON_APPEND_INT32(pReply, "maxWriteBatchSize", 100000);
        BSON_APPEND_DATE_TIME(pReply, "localTime", int64_t(time(nullptr)) * 1000);
        BSON_APPEND_INT32(pReply, "minWireVersion", 0);
        BSON_APPEND_INT32(pReply, "maxWireVersion", 13);
        BSON_APPEND_DOUBLE(pReply, "ok", 1.0);
    }
    else if (strName == "insert")
    {
        if (m_bCloseOnInsert)
        {
            // Simulates a connection lost during a write; the reply has to be freed here because
            // the common exit is skipped.
            bson_destroy(pReply);
            return false;
        }
        std::vector<Document> documents;
        // Drivers may send the documents as a separate message section or as an array inside the
        // command; both places are read into one list.
        const auto seq = sequences.find("documents");
        if (seq != sequences.end())
            documents = seq->second;
        bson_iter_t docsIt;
        bson_iter_t child;
        if (bson_iter_init_find(&docsIt, &command, "documents") && BSON_ITER_HOLDS_ARRAY(&docsIt) &&
            bson_iter_recurse(&docsIt, &child))
        {
            while (bson_iter_next(&child))
            {
                if (!BSON_ITER_HOLDS_DOCUMENT(&child))
                    continue;
                uint32_t nLen = 0;
                const uint8_t* pData = nullptr;
                bson_iter_document(&child, &nLen, &pData);
                documents.emplace_back(pData, pData + nLen);
            }
        }
        // The simulated write error still ends with ok 1: the command itself succeeded, and the
        // failure is in writeErrors. Nothing is stored.
        if (m_bInsertWriteError)
        {
            BSON_APPEND_INT32(pReply, "n", 0);
            bson_t errors;
            bson_t error;
            BSON_APPEND_ARRAY_BEGIN(pReply, "writeErrors", &errors);
            BSON_APPEND_DOCUMENT_BEGIN(&errors, "0", &error);
            BSON_APPEND_INT32(&error, "index", 0);
            BSON_APPEND_INT32(&error, "code", 11000);
            BSON_APPEND_UTF8(&error, "errmsg", "write refused by the test server");
            // Nested documents are closed from the inside out; the parent must not be appended to
            // while a child is open.
            bson_append_document_end(&errors, &error);
            bson_append_array_end(pReply, &errors);
        }
        else
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            std::vector<Document>& stored = m_documents[strNamespace];
            stored.insert(stored.end(), documents.begin(), documents.end());
            BSON_APPEND_INT32(pReply, "n", int32_t(documents.size()));
        }
        BSON_APPEND_DOUBLE(pReply, "ok", 1.0);
    }
    else if (strName == "find")
    {
        // Only the filter is taken from the command, so sort, limit or projection have no effect.
        // Without a filter it stays empty and all documents match.
        Document filter;
        bson_iter_t filterIt;
        if (bson_iter_init_find(&filterIt, &command, "filter") && BSON_ITER_HOLDS_DOCUMENT(&filterIt))
        {
            uint32_t nLen = 0;
            const uint8_t* pData = nullptr;
            bson_iter_document(&filterIt, &nLen, &pData);
            filter.assign(pData, pData + nLen);
        }
        bson_t cursor;
        bson_t batch;
        BSON_APPEND_DOCUMENT_BEGIN(pReply, "cursor", &cursor);
        BSON_APPEND_ARRAY_BEGIN(&cursor, "firstBatch", &batch);
        int n = 0;
        for (const Document& doc : Find(strNamespace, filter))
        {
            bson_t found;
            // BSON arrays are documents whose keys are "0", "1" and so on.
            const std::string strKey = std::to_string(n++);
            if (bson_init_static(&found, doc.data(), doc.size()))
                BSON_APPEND_DOCUMENT(&batch, strKey.c_str(), &found);
        }
        bson_append_array_end(&cursor, &batch);
        // Cursor id 0 tells the client that the first batch is also the last, so it won't ask for
        // more.
        BSON_APPEND_INT64(&cursor, "id", 0);
        BSON_APPEND_UTF8(&cursor, "ns", strNamespace.c_str());
        bson_append_document_end(pReply, &cursor);
        BSON_APPEND_DOUBLE(pReply, "ok", 1.0);
    }
    else if (strName == "createIndexes" || strName == "ping" || strName == "endSessions")
    {
        // Acknowledged without any effect; no index is built, so inserts are not checked for
        // uniqueness.
        BSON_APPEND_DOUBLE(pReply, "ok", 1.0);
    }
    else
    {
        BSON_APPEND_DOUBLE(pReply, "ok", 0.0);
        BSON_APPEND_UTF8(pReply, "errmsg", ("no such command: '" + strName + "'").c_str());
        BSON_APPEND_INT32(pReply, "code", 59);
    }
    reply = Bytes(pReply);
    bson_destroy(pReply);
    return true;
}

// Returns the stored documents whose top-level fields equal those of the filter. It works on the
// copy from Documents, which locks m_mutex, so the caller must not hold that lock.
std::vector<LoopbackMongoServer::Document> LoopbackMongoServer::Find(const std::string& strNamespace,
                                                                     const Document& filter) const
{
    std::vector<Document> found;
    bson_t filterDoc;
    const bool bFilter = !filter.empty() && bson_init_static(&filterDoc, filter.data(), filter.size());
    for (const Document& doc : Documents(strNamespace))
    {
        bson_t candidate;
        if (!bson_init_static(&candidate, doc.data(), doc.size()))
            continue;
        bool bMatch = true;
        bson_iter_t want;
        if (bFilter && bson_iter_init(&want, &filterDoc))
        {
            while (bMatch && bson_iter_next(&want))
            {
                bson_iter_t have;
                // Fields are joined by "and", and the first miss ends the loop: {level: 3, app:
                // "x"} rejects a document with level 3 and app "y". Keys are looked up literally,
                // so query operators are not evaluated.
                bMatch = bson_iter_init_find(&have, &candidate, bson_iter_key(&want)) && SameValue(want, have);
            }
        }
        if (bMatch)
            found.push_back(doc);
    }
    return found;
}

} // namespace TestSupport
