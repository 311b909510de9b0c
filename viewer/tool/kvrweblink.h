#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

namespace KVR {

// Addresses that a web page asks the viewer to open in the system's browser. Only web addresses
// are opened, and the login token goes only to https hosts on the service allow-list.
class KVRWebLink
{
public:
    // The http or https address a page message names; an empty QUrl for anything else.
    static QUrl PageAddress(const QString& msg);
    // The address with "?token=" (or "&token=" after a query) and the
    // percent-encoded token appended when it is https and its host is allowed, else unchanged.
    static QUrl WithLoginToken(const QUrl& address, const QString& token);
    // The address with the named values appended as query items ("?" or "&" first, each value
    // percent-encoded) when it is https and its host is allowed, else unchanged.
    static QUrl WithAccountItems(const QUrl& address, const QList<QPair<QString, QString>>& items);
    // Opens a web address from PageAddress; false, with a log line that leaves out the address,
    // when it is empty.
    static bool OpenAddress(const QUrl& address);
    // Open the page message's address, unchanged or through WithLoginToken; false, with a log
    // line that leaves out the address, when it is no web address.
    static bool Open(const QString& msg);
    static bool OpenWithLoginToken(const QString& msg, const QString& token);
};

} // namespace KVR
