// LoopbackMongoServer: a tiny MongoDB wire-protocol server on 127.0.0.1 for tests of clients.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace TestSupport {

// Serves a free port from its own thread, so a blocking client in the test thread reaches it.
// It answers the handshake and heartbeats (isMaster/hello as OP_QUERY or OP_MSG), and the OP_MSG
// commands insert (documents in the body or in a "documents" sequence), find (equality filter on
// top-level fields), createIndexes, ping and endSessions; any other command gets ok 0. Inserted
// documents are kept by namespace ("db.collection"). There are no accounts.
class LoopbackMongoServer
{
public:
    typedef std::vector<uint8_t> Document; // one BSON document's bytes

    // Binds and starts serving; IsListening tells whether that worked.
    LoopbackMongoServer();
    // Stops the thread and closes every connection.
    ~LoopbackMongoServer();

    LoopbackMongoServer(const LoopbackMongoServer&) = delete;
    LoopbackMongoServer& operator=(const LoopbackMongoServer&) = delete;

    bool IsListening() const { return m_nListenFd >= 0; }
    int Port() const { return m_nPort; }
    // "mongodb://127.0.0.1:<port>/?" followed by the options.
    std::string Uri(const std::string& options = std::string()) const;

    // Inserts are answered with a write error (nothing is stored).
    void SetInsertWriteError(bool bOn) { m_bInsertWriteError = bOn; }
    // A connection that sends an insert is closed without an answer.
    void SetCloseOnInsert(bool bOn) { m_bCloseOnInsert = bOn; }

    // The documents inserted into a namespace, in order.
    std::vector<Document> Documents(const std::string& strNamespace) const;
    // Connections accepted so far.
    int ConnectionCount() const { return m_nConnections.load(); }

private:
    struct Connection;

    void Serve();
    // Handles every whole message in the connection's buffer; false to close it.
    bool HandleMessages(Connection& connection);
    bool HandleMessage(Connection& connection, int32_t nRequestId, int32_t nOpCode, const uint8_t* pBody,
                       size_t nBodyLength);
    // The reply document of one command (body plus the kind-1 sections' documents); false to
    // close the connection instead.
    bool RunCommand(const Document& body, const std::map<std::string, std::vector<Document>>& sequences,
                    Document& reply);
    std::vector<Document> Find(const std::string& strNamespace, const Document& filter) const;

    int m_nListenFd = -1;
    int m_nPort = 0;
    int m_aWakeFds[2] = {-1, -1};
    std::atomic<bool> m_bInsertWriteError{false};
    std::atomic<bool> m_bCloseOnInsert{false};
    std::atomic<int> m_nConnections{0};
    mutable std::mutex m_mutex;
    std::map<std::string, std::vector<Document>> m_documents;
    std::thread m_thread;
};

} // namespace TestSupport
