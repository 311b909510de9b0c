#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QString>

namespace KVR {

class KVRWebTool;

// How a synchronous request of a web tool ended.
enum class KVRReplyOutcome { Answered, NoRequest, TimedOut, NetworkError };

// Waits up to msec for the tool's just started reply and reads its whole body when it answered
// without a network error; error receives the reply's error in every other case it has one.
KVRReplyOutcome AwaitReplyBody(KVRWebTool* pTool, QNetworkReply* pReply, int msec, QByteArray& body,
                               QNetworkReply::NetworkError& error);

// A query or form value, UTF-8 and percent-encoded so that it cannot add or override parameters.
QString PercentEncoded(const QString& strValue);

} // namespace KVR
