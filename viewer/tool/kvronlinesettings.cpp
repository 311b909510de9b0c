/*
 * Serves settings from an in-memory copy of the INI file. Each getter goes through Text or its
 * wrappers BaseUrl and PositiveInt, which take the current snapshot and supply the default for a
 * missing key. A published snapshot is never altered: Reload and SetValueForTest build a new one
 * and swap the pointer under the mutex, so readers keep a consistent set of values without holding
 * the lock.
 */
#include "tool/kvronlinesettings.h"

#include "ekfile.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSettings>
#include <QUrl>

#include <memory>

namespace KVR {
namespace {

typedef QHash<QString, QVariant> Values;

// Guards the pointer g_snapshot, not the values behind it. It is not recursive, so code holding it
// must not call a getter.
QMutex g_mutex;
// Null until the first getter, Reload or SetValueForTest fills it.
std::shared_ptr<const Values> g_snapshot;

std::shared_ptr<const Values> ReadFile()
{
    QSettings settings(KVROnlineSettings::FilePath(), QSettings::IniFormat);
    // Must precede the first value read: without it the bytes are taken as Latin-1.
    settings.setIniCodec("UTF-8");
    auto values = std::make_shared<Values>();
    for (const QString& key : settings.allKeys())
        values->insert(key, settings.value(key));
    return values;
}

// The file is read under the lock, so threads arriving together at the first use cause one read
// and share its outcome.
std::shared_ptr<const Values> Snapshot()
{
    QMutexLocker lock(&g_mutex);
    if (!g_snapshot)
        g_snapshot = ReadFile();
    return g_snapshot;
}

// An unquoted value with commas comes back from the INI reader as a list.
QString ToText(const QVariant& value)
{
    if (value.type() == QVariant::StringList)
        return value.toStringList().join(',');
    return value.toString();
}

} // namespace

// The default applies only to a missing key. A key present with an empty value returns the empty
// text, which lets the file switch off a built-in address.
QString KVROnlineSettings::Text(const char* key, const QString& strDefault)
{
    // The local pointer keeps the values alive while the iterator is in use, even if Reload swaps
    // the snapshot meanwhile.
    const std::shared_ptr<const Values> values = Snapshot();
    const auto it = values->constFind(QLatin1String(key));
    return it == values->constEnd() ? strDefault : ToText(*it);
}

QString KVROnlineSettings::BaseUrl(const char* key, const QString& strDefault)
{
    QString url = Text(key, strDefault).trimmed();
    // An empty address stays empty instead of becoming "/", so callers can still recognise it as
    // not set.
    if (!url.isEmpty() && !url.endsWith('/'))
        url += '/';
    return url;
}

int KVROnlineSettings::PositiveInt(const char* key, int nDefault)
{
    bool ok = false;
    const int value = Text(key).trimmed().toInt(&ok);
    // A missing key, "0", "-5", "2.5" and "5s" all end in the default.
    return ok && value > 0 ? value : nDefault;
}

QString KVROnlineSettings::AMapBaseUrl()
{
    return BaseUrl("AMap/BaseUrl", QStringLiteral("https://restapi.amap.com/"));
}

QString KVROnlineSettings::AMapKey()
{
    return Text("AMap/Key");
}

QString KVROnlineSettings::TiandituBaseUrl()
{
    return BaseUrl("Tianditu/BaseUrl", QStringLiteral("https://api.tianditu.gov.cn/"));
}

QString KVROnlineSettings::TiandituKey()
{
    return Text("Tianditu/Key");
}

QString KVROnlineSettings::WebServerBaseUrl()
{
    return BaseUrl("Servers/WebServer");
}

QString KVROnlineSettings::ServiceApiBaseUrl()
{
    return BaseUrl("Servers/ServiceApi");
}

QString KVROnlineSettings::UpdateServerBaseUrl()
{
    return BaseUrl("Servers/UpdateServer");
}

QString KVROnlineSettings::HelpPagesUrl()
{
    return BaseUrl("Links/HelpPages");
}

QString KVROnlineSettings::Srtm3SiteName()
{
    return Text("Srtm3/SiteName");
}

QString KVROnlineSettings::Srtm3ArchiveBase()
{
    return BaseUrl("Srtm3/ArchiveBase");
}

QString KVROnlineSettings::GoogleEarthServerBaseUrl()
{
    return BaseUrl("OnlineMaps/GoogleEarthServer");
}

QString KVROnlineSettings::GoogleEarthServerBaseUrl2()
{
    return BaseUrl("OnlineMaps/GoogleEarthServer2");
}

QString KVROnlineSettings::GoogleEarthServerBaseUrl3()
{
    return BaseUrl("OnlineMaps/GoogleEarthServer3");
}

QString KVROnlineSettings::GoogleMapTileServerBaseUrl()
{
    return BaseUrl("OnlineMaps/GoogleMapTileServer");
}

QString KVROnlineSettings::LoginRowKey()
{
    return Text("Login/RowKey", QStringLiteral("c40e1b7d92a6f3058be17d4c2a9e60f"));
}

QString KVROnlineSettings::WebPageKey()
{
    return Text("Links/WebPageKey");
}

QString KVROnlineSettings::UpdaterPath()
{
    // The default is built from the running program's folder, so the application object should
    // exist before this is called.
    return Text("Updater/Path", QCoreApplication::applicationDirPath() + "/OrvantaUpdater");
}

int KVROnlineSettings::LoginTimeOutMs()
{
    return PositiveInt("TimeOuts/Login", 5000);
}

int KVROnlineSettings::RequestTimeOutMs()
{
    return PositiveInt("TimeOuts/Request", 10000);
}

int KVROnlineSettings::BatchTimeOutMs()
{
    return PositiveInt("TimeOuts/Batch", 15000);
}

int KVROnlineSettings::DownloadHeadTimeOutMs()
{
    return PositiveInt("TimeOuts/DownloadHead", 15000);
}

// Zero cannot be configured: PositiveInt turns it into the default 6.
int KVROnlineSettings::PoiSplitDepth()
{
    return PositiveInt("Search/PoiSplitDepth", 6);
}

QString KVROnlineSettings::DataServerHost()
{
    return Text("DataServer/Host");
}

QString KVROnlineSettings::DataServerUser()
{
    return Text("DataServer/User");
}

QString KVROnlineSettings::DataServerPassword()
{
    return Text("DataServer/Password");
}

QString KVROnlineSettings::NetdiskMessage()
{
    return Text("Netdisk/Message", QStringLiteral("请点击\"前往下载页\"，输入已复制的提取码后下载数据。"));
}

QString KVROnlineSettings::NetdiskSupportContact()
{
    return Text("Netdisk/SupportContact", QStringLiteral("若链接失效，请联系客服。"));
}

QStringList KVROnlineSettings::LinkAllowList()
{
    const std::shared_ptr<const Values> values = Snapshot();
    const auto it = values->constFind(QStringLiteral("Links/AllowedHosts"));
    // Only a missing entry falls back to the update server's host. An entry that is present but
    // empty gives an empty list, which allows no link.
    if (it == values->constEnd()) {
        const QString host = QUrl(UpdateServerBaseUrl()).host().toLower();
        return host.isEmpty() ? QStringList() : QStringList{host};
    }
    QStringList hosts;
    // ToText turns a list value back into comma-separated text, so both forms are split alike.
    // Blank parts are dropped: "One.example, ,two.example" gives one.example and two.example.
    for (const QString& host : ToText(*it).split(',')) {
        const QString trimmed = host.trimmed().toLower();
        if (!trimmed.isEmpty())
            hosts << trimmed;
    }
    return hosts;
}

bool KVROnlineSettings::IsLinkAllowed(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty())
        return false;
    // Hosts are compared whole, without regard to case or port. A subdomain of a listed host needs
    // its own entry.
    return LinkAllowList().contains(url.host().toLower());
}

// Snapshot and SetValueForTest reach this through ReadFile while holding the mutex, so it must not
// depend on any setting read through a getter.
QString KVROnlineSettings::FilePath()
{
    return QString::fromUtf8(EKC::EKFile::GetSystemAppDataPath().Cstr()) + "/Orvanta/UserData/Services.ini";
}

void KVROnlineSettings::Reload()
{
    // Read before locking, so getters in other threads do not wait for the file.
    std::shared_ptr<const Values> values = ReadFile();
    QMutexLocker lock(&g_mutex);
    g_snapshot = std::move(values);
}

void KVROnlineSettings::SetValueForTest(const QString& strKey, const QVariant& value)
{
    QMutexLocker lock(&g_mutex);
    // Copies the current values, or the file's when nothing is loaded yet. Snapshot() cannot be
    // used here, because it would lock the mutex a second time and hang.
    auto values = std::make_shared<Values>(g_snapshot ? *g_snapshot : *ReadFile());
    values->insert(strKey, value);
    g_snapshot = std::move(values);
}

} // namespace KVR
