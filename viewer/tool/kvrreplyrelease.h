// Letting go of a network reply whose end a tool has handled.
#pragma once

#include <QNetworkReply>
#include <QObject>

namespace KVR {

// Disconnects the reply from the receiver and hands it to the event loop for deletion (it may
// still be emitting); the pointer becomes null.
inline void ReleaseReply(QNetworkReply*& reply, QObject* receiver)
{
    if (!reply)
        return;
    QObject::disconnect(reply, nullptr, receiver, nullptr);
    reply->deleteLater();
    reply = nullptr;
}

} // namespace KVR
