/*
 * Runs web requests one at a time and lets a caller wait for the reply as if the call were
 * synchronous. StartGet and StartPost make their reply the current one, and
 * WaitForReplyWithTimeout then spins a nested event loop until that reply finishes or the timer
 * closes it. While it waits, m_bWaiting refuses new requests and a second wait.
 */
#include "tool/kvrwebtool.h"

#include <QDebug>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace KVR {

bool WaitForReplyWithTimeout(KVRWebTool* pTool, int msec)
{
    // Without a running request of its own the loop would never be quit by the manager.
    if (!pTool || !pTool->m_pReply || pTool->m_bWaiting) {
        qWarning() << "WaitForReplyWithTimeout: no request of this tool to wait for";
        return true;
    }
    QNetworkReply* pReply = pTool->m_pReply.data();
    // A finished reply will not signal again, so waiting for it would last until the time-out.
    if (pReply->isFinished())
        return false;

    // Events handled inside the loop may delete the tool; this pointer then turns null and no
    // member is touched afterwards.
    QPointer<KVRWebTool> tool(pTool);
    bool bTimedOut = false;
    {
        QEventLoop loop;
        pTool->m_bTimedOut = false;
        QObject::connect(pTool->m_pTimer, &QTimer::timeout, pTool, &KVRWebTool::SlotTimeOut);
        pTool->m_pTimer->setSingleShot(true);
        pTool->m_pTimer->start(msec);
        // Only the awaited reply ends the wait: an earlier, unawaited reply of the same manager
        // may finish meanwhile.
        QObject::connect(pTool->m_pManager, &QNetworkAccessManager::finished, &loop, [&loop, pReply](QNetworkReply* pFinished) {
            if (pFinished == pReply)
                loop.quit();
        });
        // A tool deleted by a nested event takes its timer and manager along.
        QObject::connect(pTool, &QObject::destroyed, &loop, &QEventLoop::quit);
        pTool->m_bWaiting = true;
        loop.exec();
        if (!tool)
            return true;
        pTool->m_bWaiting = false;
        // Each wait makes this connection anew; left in place, it would run the slot twice at the
        // next time-out.
        QObject::disconnect(pTool->m_pTimer, &QTimer::timeout, pTool, &KVRWebTool::SlotTimeOut);
        pTool->m_pTimer->stop();
        bTimedOut = pTool->m_bTimedOut;
    }
    return bTimedOut;
}

KVRWebTool::KVRWebTool(QObject* parent)
    : QObject(parent)
    , m_pManager(new QNetworkAccessManager(this))
    , m_pTimer(new QTimer(this))
{
}

KVRWebTool::~KVRWebTool() = default;

QNetworkReply* KVRWebTool::StartGet(const QNetworkRequest& request)
{
    if (RefuseWhileWaiting(request))
        return nullptr;
    return MakeCurrent(m_pManager->get(request));
}

QNetworkReply* KVRWebTool::StartPost(const QNetworkRequest& request, const QByteArray& body)
{
    if (RefuseWhileWaiting(request))
        return nullptr;
    return MakeCurrent(m_pManager->post(request, body));
}

bool KVRWebTool::HasBaseUrl(const QString& strBaseUrl, const QString& strService)
{
    if (!strBaseUrl.isEmpty())
        return true;
    qWarning().noquote() << QStringLiteral("%1的服务地址未设置，请求未发出").arg(strService);
    return false;
}

QString KVRWebTool::LoggableUrl(const QUrl& url)
{
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
}

void KVRWebTool::SlotTimeOut()
{
    if (!m_pReply || m_pReply->isFinished())
        return;
    // Closing a running reply makes it finish, and that signal quits the waiting loop. The flag is
    // read after the loop has returned, so setting it after the close is in time.
    m_pReply->close();
    m_bTimedOut = true;
}

QNetworkReply* KVRWebTool::MakeCurrent(QNetworkReply* pReply)
{
    // Kept so that the replaced reply can be released: at once when it has finished, otherwise on
    // its own finished signal, so an unawaited request still runs to its end.
    QNetworkReply* pPrevious = m_pReply.data();
    m_pReply = pReply;
    if (pPrevious && pPrevious != pReply) {
        if (pPrevious->isFinished())
            pPrevious->deleteLater();
        else
            connect(pPrevious, &QNetworkReply::finished, pPrevious, &QObject::deleteLater);
    }
    return pReply;
}

bool KVRWebTool::RefuseWhileWaiting(const QNetworkRequest& request) const
{
    if (!m_bWaiting)
        return false;
    qWarning().noquote() << QStringLiteral("上一个请求仍在等待，未发出请求：") + LoggableUrl(request.url());
    return true;
}

} // namespace KVR
