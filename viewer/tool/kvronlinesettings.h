#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class QUrl;

namespace KVR {

// The program's one reader of service settings: web-service addresses, keys, accounts and
// time-outs from <app data>/Orvanta/UserData/Services.ini (INI, UTF-8), with built-in defaults.
// The file is read once into an immutable snapshot; every getter may be called from any thread.
class KVROnlineSettings
{
public:
    // Addresses: empty when not set, else always ending in "/".
    static QString AMapBaseUrl();
    static QString AMapKey();
    static QString TiandituBaseUrl();
    static QString TiandituKey();
    static QString WebServerBaseUrl();
    static QString ServiceApiBaseUrl();
    // The configuration and update file server.
    static QString UpdateServerBaseUrl();
    // The online help pages the guide texts point to.
    static QString HelpPagesUrl();
    // The web site serving the SRTM3 map sheets, as the SRTM3 guide names it.
    static QString Srtm3SiteName();
    // Where the SRTM3 block archives lie; a block's address without a scheme is taken below it.
    static QString Srtm3ArchiveBase();
    // The Google Earth server of the built-in imagery and terrain sources, and the map tile server
    // of the built-in satellite source; empty (no requests) until set.
    static QString GoogleEarthServerBaseUrl();
    // Second and third terrain server bases, tried when the first keeps failing; empty by default.
    static QString GoogleEarthServerBaseUrl2();
    static QString GoogleEarthServerBaseUrl3();
    static QString GoogleMapTileServerBaseUrl();

    // Key text of the remembered login rows; changing it makes earlier rows unreadable.
    static QString LoginRowKey();
    // Key under which configured ribbon pages receive the enciphered account; empty (the
    // default) sends no account.
    static QString WebPageKey();
    static QString UpdaterPath();

    // Waits in milliseconds: the login posts and user-id query, most requests, the AMap batches.
    static int LoginTimeOutMs();
    static int RequestTimeOutMs();
    static int BatchTimeOutMs();
    // How long a multi-part download waits for the file's length.
    static int DownloadHeadTimeOutMs();
    // How many times a POI capture may halve a crowded search rectangle (default 6).
    static int PoiSplitDepth();

    // The engine's data server; its port is fixed.
    static QString DataServerHost();
    static QString DataServerUser();
    static QString DataServerPassword();

    // The net-disk link dialog's instruction line and whom to tell about a dead link.
    static QString NetdiskMessage();
    static QString NetdiskSupportContact();

    // Hosts to which the program may add a login token or account when it opens an address.
    static QStringList LinkAllowList();
    // True for an http or https address whose host is on the allow-list.
    static bool IsLinkAllowed(const QUrl& url);

    // <app data>/Orvanta/UserData/Services.ini.
    static QString FilePath();
    // Reads the file again; values set with SetValueForTest are dropped.
    static void Reload();
    // Replaces one value ("Section/Key", as in the file) until the next Reload; for tests.
    static void SetValueForTest(const QString& strKey, const QVariant& value);

private:
    static QString Text(const char* key, const QString& strDefault = QString());
    static QString BaseUrl(const char* key, const QString& strDefault = QString());
    // The key's value when it is a positive whole number, else the default.
    static int PositiveInt(const char* key, int nDefault);
};

} // namespace KVR
