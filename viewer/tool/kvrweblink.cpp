/*
 * Checks addresses named by web pages, adds account values where allowed and opens them in the
 * system browser. An empty QUrl stands for a refused address and passes through to OpenAddress,
 * which logs it and returns false.
 */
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
    return WithAccountItems(address, {{QStringLiteral("token"), token}});
}

QUrl KVRWebLink::WithAccountItems(const QUrl& address, const QList<QPair<QString, QString>>& items)
{
    // A refused host or plain http gets the address back without the values, so the page can still
    // be opened.
    if (address.scheme().toLower() != "https" || !KVROnlineSettings::IsLinkAllowed(address))
        return address;
    // An address that already has a query gets the values as more items of it.
    QString text = address.toString(QUrl::FullyEncoded);
    QChar separator = address.hasQuery() ? '&' : '?';
    for (const QPair<QString, QString>& item : items) {
        text += separator + item.first + '=' + QString::fromLatin1(QUrl::toPercentEncoding(item.second));
        separator = '&';
    }
    return QUrl(text, QUrl::StrictMode);
}

bool KVRWebLink::OpenAddress(const QUrl& address)
{
    if (address.isEmpty()) {
        qWarning().noquote() << QStringLiteral("网页要求打开的不是网页地址，已忽略");
        return false;
    }
    return QDesktopServices::openUrl(address);
}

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
