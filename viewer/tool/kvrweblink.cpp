#include "tool/kvrweblink.h"

#include "tool/kvronlinesettings.h"

#include <QDebug>
#include <QDesktopServices>

namespace KVR {

QUrl KVRWebLink::PageAddress(const QString& msg)
{
    const QUrl url(msg.trimmed(), QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty())
        return QUrl();
    return url;
}

QUrl KVRWebLink::WithLoginToken(const QUrl& address, const QString& token)
{
    if (address.scheme().toLower() != "https" || !KVROnlineSettings::IsLinkAllowed(address))
        return address;
    // An address that already has a query gets the token as one more item of it.
    const QString text = address.toString(QUrl::FullyEncoded) + (address.hasQuery() ? "&token=" : "?token=")
                         + QString::fromLatin1(QUrl::toPercentEncoding(token));
    return QUrl(text, QUrl::StrictMode);
}

namespace {

bool OpenAddress(const QUrl& address)
{
    if (address.isEmpty()) {
        qWarning().noquote() << QStringLiteral("网页要求打开的不是网页地址，已忽略");
        return false;
    }
    return QDesktopServices::openUrl(address);
}

} // namespace

bool KVRWebLink::Open(const QString& msg)
{
    return OpenAddress(PageAddress(msg));
}

bool KVRWebLink::OpenWithLoginToken(const QString& msg, const QString& token)
{
    const QUrl address = PageAddress(msg);
    return OpenAddress(address.isEmpty() ? address : WithLoginToken(address, token));
}

} // namespace KVR
