#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QPointer>

class QByteArray;
class QNetworkAccessManager;
class QNetworkRequest;
class QTimer;
class QUrl;

namespace KVR {

class KVRWebTool;

// Waits in a nested event loop for the tool's current reply: true when the time-out ended the
// wait (the reply is then closed), false when the reply finished first.
bool WaitForReplyWithTimeout(KVRWebTool* pTool, int msec);

// Base of the web-service clients: one network access manager, the current reply, a time-out
// timer and flag for WaitForReplyWithTimeout, and one request at a time.
class KVRWebTool : public QObject
{
    Q_OBJECT

public:
    explicit KVRWebTool(QObject* parent = nullptr);
    ~KVRWebTool() override;

    // Start a request and make its reply the current one; null while the tool waits. The reply
    // stays owned by the tool: it is released once it has finished and a newer request replaced it.
    QNetworkReply* StartGet(const QNetworkRequest& request);
    QNetworkReply* StartPost(const QNetworkRequest& request, const QByteArray& body);

    // Every request of the tool goes through this manager (helpers acting as the same user share it).
    QNetworkAccessManager* Manager() const { return m_pManager; }
    QNetworkReply* CurrentReply() const { return m_pReply; }
    bool IsTimedOut() const { return m_bTimedOut; }
    bool IsWaiting() const { return m_bWaiting; }

protected:
    // False, with one log line naming the service, when its base address is not set.
    static bool HasBaseUrl(const QString& strBaseUrl, const QString& strService);
    // The address without user info and query, for log lines (keys and tokens travel in queries).
    static QString LoggableUrl(const QUrl& url);
    const QTimer* Timer() const { return m_pTimer; }

private slots:
    void SlotTimeOut();

private:
    friend bool WaitForReplyWithTimeout(KVRWebTool* pTool, int msec);

    QNetworkReply* MakeCurrent(QNetworkReply* pReply);
    bool RefuseWhileWaiting(const QNetworkRequest& request) const;

    QNetworkAccessManager* m_pManager;
    QPointer<QNetworkReply> m_pReply;
    bool m_bTimedOut = false;
    bool m_bWaiting = false;
    QTimer* m_pTimer;
};

} // namespace KVR
