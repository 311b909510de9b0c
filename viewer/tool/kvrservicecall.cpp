/*
 * Turns a started web request into a blocking call with one outcome, and encodes values for use in
 * requests; body is filled only when the outcome is Answered.
 */
#include "tool/kvrservicecall.h"

#include "tool/kvrwebtool.h"

#include <QUrl>

namespace KVR {

KVRReplyOutcome AwaitReplyBody(KVRWebTool* pTool, QNetworkReply* pReply, int msec, QByteArray& body,
                               QNetworkReply::NetworkError& error)
{
    error = QNetworkReply::NoError;
    if (!pReply)
        return KVRReplyOutcome::NoRequest;
    // True means that time ran out; error then stays NoError, so callers must check the outcome.
    if (WaitForReplyWithTimeout(pTool, msec))
        return KVRReplyOutcome::TimedOut;
    error = pReply->error();
    if (error != QNetworkReply::NoError)
        return KVRReplyOutcome::NetworkError;
    body = pReply->readAll();
    return KVRReplyOutcome::Answered;
}

QString PercentEncoded(const QString& strValue)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(strValue));
}

} // namespace KVR
