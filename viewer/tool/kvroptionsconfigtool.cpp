/*
 * Fetches small JSON files and icons from web servers and turns them into signals, list entries, a
 * time text or cached image files. Requests go through Fetch, which waits for the answer and
 * returns null when there is none to read; a network error still arrives as a reply, so callers
 * test for both before they parse. The list parsers only append and the other readers write on
 * success, which is how a failed fetch keeps earlier values. Icons are looked up on disk first and
 * reach the network only when the file is absent.
 */
#include "tool/kvroptionsconfigtool.h"

#include "ekfile.h"
#include "tool/kvronlinesettings.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QUrl>

#include <cmath>

namespace KVR {
namespace {

const char* const kConfigService = "配置文件服务";

QString Text(const QJsonObject& object, const char* key)
{
    // A missing key and a value that is no string both give an empty text: a "Code" of 12 written
    // without quotes is read as empty, not as "12".
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

// Calls entry for every object of the "resource" array of a list file, in order; a body of
// another shape calls it for none, and other elements are skipped.
template <typename Entry>
void ForEachResourceObject(const QByteArray& body, Entry entry)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // Malformed JSON yields a null document, for which this test is false too, so it covers bad
    // syntax as well as an array at the top level.
    if (!document.isObject())
        return;
    const QJsonValue resource = document.object().value(QStringLiteral("resource"));
    if (!resource.isArray())
        return;
    for (const QJsonValue& value : resource.toArray())
        if (value.isObject())
            entry(value.toObject());
}

// The icon's name in the cache: the decoded last path segment of a web address, never a name
// that leaves the folder.
QString IconFileName(const QString& strUrl)
{
    const QUrl url(strUrl);
    const QString scheme = url.scheme().toLower();
    if (scheme != "http" && scheme != "https")
        return QString();
    // The name comes back with its escapes decoded, so a path ending in "icons/a%20b.png" gives "a
    // b.png", and the tests below see the characters that would really reach the disk. A path
    // ending in a slash gives an empty name.
    const QString name = url.fileName();
    if (name.isEmpty() || name == "." || name == ".." || name.contains('\\'))
        return QString();
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QString();
    return name;
}

} // namespace

KVROptionsConfigTool::KVROptionsConfigTool(QObject* parent)
    : KVRWebTool(parent)
{
}

QNetworkReply* KVROptionsConfigTool::Fetch(const QString& strUrl)
{
    QNetworkReply* pReply = StartGet(QNetworkRequest(QUrl(strUrl)));
    if (!pReply)
        return nullptr;
    // A true result means the time ran out. The reply is then withheld, so no caller reads an
    // unfinished body.
    if (WaitForReplyWithTimeout(this, KVROnlineSettings::RequestTimeOutMs())) {
        qWarning().noquote() << QStringLiteral("请求超时：") + LoggableUrl(QUrl(strUrl));
        return nullptr;
    }
    return pReply;
}

bool KVROptionsConfigTool::ReadObject(const QByteArray& body, QJsonObject& object)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return false;
    object = document.object();
    return true;
}

void KVROptionsConfigTool::RequestOptionsConfig()
{
    const QString base = KVROnlineSettings::UpdateServerBaseUrl();
    if (!HasBaseUrl(base, kConfigService))
        return;
    QNetworkReply* pReply = Fetch(base + "Config/KVROptionsConfig.json");
    if (!pReply)
        return;
    // Only a reply that carries an error counts as "download off". A timeout or a body that is not
    // an object ends without any signal.
    if (pReply->error() != QNetworkReply::NoError) {
        emit SignalDataDownloadConfig();
        return;
    }
    QJsonObject object;
    if (!ReadObject(pReply->readAll(), object))
        return;
    const QJsonValue connect = object.value(QStringLiteral("ConnectToServer"));
    if (connect.isDouble() && connect.toDouble() == 1)
        emit SignalConnectToServerConfig();
    const QJsonValue download = object.value(QStringLiteral("DataDownload"));
    if (download.isDouble() && download.toDouble() == 0)
        emit SignalDataDownloadConfig();
}

void KVROptionsConfigTool::GetUrlList(const QString& strFile, QList<KVRWebUrlItem>& list)
{
    const QString base = KVROnlineSettings::UpdateServerBaseUrl();
    if (!HasBaseUrl(base, kConfigService))
        return;
    // The two parts are joined as they are, so the base address has to bring its own trailing
    // slash.
    QNetworkReply* pReply = Fetch(base + strFile);
    if (pReply && pReply->error() == QNetworkReply::NoError)
        ParseWebUrlList(pReply->readAll(), list);
}

void KVROptionsConfigTool::GetWebUrlConfig(QList<KVRWebUrlItem>& list)
{
    GetUrlList(QStringLiteral("Config/weburl64.json"), list);
}

void KVROptionsConfigTool::GetHelpUrlConfig(QList<KVRWebUrlItem>& list)
{
    GetUrlList(QStringLiteral("Config/helpurl64.json"), list);
}

void KVROptionsConfigTool::GetBaiduNetdiskConfig(QList<KVRWebUrlItem>& list)
{
    GetUrlList(QStringLiteral("BaiduNetdisk/BaiduNetdisk.json"), list);
}

void KVROptionsConfigTool::GetCustomButtonConfig(QList<KVRCustomButtonItem>& list)
{
    const QString base = KVROnlineSettings::UpdateServerBaseUrl();
    if (!HasBaseUrl(base, kConfigService))
        return;
    // Follows the same steps as GetUrlList; it is separate because the entries have another type
    // and parser.
    QNetworkReply* pReply = Fetch(base + "Config/custombtn.json");
    if (pReply && pReply->error() == QNetworkReply::NoError)
        ParseCustomButtonList(pReply->readAll(), list);
}

void KVROptionsConfigTool::ParseWebUrlList(const QByteArray& body, QList<KVRWebUrlItem>& list)
{
    ForEachResourceObject(body, [&list](const QJsonObject& entry) {
        // The values are assigned by position, so their order must follow the members of
        // KVRWebUrlItem. All three are strings, and a swap would compile unnoticed.
        list.append(KVRWebUrlItem{Text(entry, "Name"), Text(entry, "URL"), Text(entry, "Code")});
    });
}

void KVROptionsConfigTool::ParseCustomButtonList(const QByteArray& body, QList<KVRCustomButtonItem>& list)
{
    ForEachResourceObject(body, [&list](const QJsonObject& entry) {
        KVRCustomButtonItem item;
        item.Name = Text(entry, "Name");
        item.Group = Text(entry, "Group");
        item.Tab = Text(entry, "Tab");
        item.Icon = Text(entry, "Icon");
        item.URL = Text(entry, "URL");
        item.Tip = Text(entry, "Tip");
        item.StatisticCode = Text(entry, "StatisticCode");
        const QJsonValue type = entry.value(QStringLiteral("LoginInfoType"));
        // Without a numeric type the item keeps the struct's default of 1, not 0. A number that is
        // not whole, such as 1.5, becomes 0 through toInt.
        if (type.isDouble())
            item.LoginInfoType = type.toInt();
        list.append(item);
    });
}

void KVROptionsConfigTool::GetAdvertisementUpdateTime(int& code, QString& time)
{
    const QString base = KVROnlineSettings::ServiceApiBaseUrl();
    if (!HasBaseUrl(base, QStringLiteral("广告服务")))
        return;
    QNetworkReply* pReply = Fetch(base + "cms/api/advPosition/getUpateTime/3");
    if (!pReply)
        return;
    if (pReply->error() != QNetworkReply::NoError) {
        qDebug().noquote() << QStringLiteral("网络错误，具体错误码==%1").arg(int(pReply->error()));
        return;
    }
    QJsonObject object;
    if (!ReadObject(pReply->readAll(), object))
        return;
    const QJsonValue codeValue = object.value(QStringLiteral("code"));
    // An answer without a numeric code leaves the caller's code alone and still goes on to the
    // time. A code other than 0 is handed to the caller, but the time stays unchanged.
    if (codeValue.isDouble()) {
        code = codeValue.toInt();
        if (code != 0) {
            qDebug().noquote() << QStringLiteral("后台%1接口错误，返回错误码==%2").arg("getUpateTime").arg(code);
            return;
        }
    }
    const QJsonValue data = object.value(QStringLiteral("data"));
    // Beyond the range of dates a time in milliseconds can name, the number is no time.
    const double msecs = data.toDouble();
    // The limit is 100 million days either side of 1970, and it must be tested before the cast,
    // since converting a double too large for qint64 is undefined. A value of 0 passes and gives
    // 1970-01-01 08:00:00 on a machine at UTC+8.
    if (data.isDouble() && std::fabs(msecs) <= 8.64e15)
        time = QDateTime::fromMSecsSinceEpoch(qint64(msecs), Qt::UTC).toLocalTime().toString("yyyy-MM-dd hh:mm:ss");
}

void KVROptionsConfigTool::GetIconData(const QString& strUrl, QString& strLocalPath)
{
    const QString name = IconFileName(strUrl);
    if (name.isEmpty()) {
        qWarning().noquote() << QStringLiteral("图标地址没有可用的文件名：") + LoggableUrl(QUrl(strUrl));
        strLocalPath.clear();
        return;
    }
    const QString folder = QString::fromUtf8(EKC::EKFile::m_strAppTempPath.Cstr()) + "Icon/";
    // Set before the fetch and kept if the download or the saving fails, so a path that is not
    // empty does not prove that the file exists.
    strLocalPath = folder + name;
    // The cache is keyed by the file name alone and an existing file is never refreshed, so a
    // changed icon shows up only under a new name.
    if (QFileInfo::exists(strLocalPath))
        return;

    QNetworkReply* pReply = Fetch(strUrl);
    if (!pReply)
        return;
    if (pReply->error() != QNetworkReply::NoError) {
        qDebug().noquote() << QStringLiteral("网络错误，具体错误码==%1").arg(int(pReply->error()));
        return;
    }
    QImage image;
    // Decoding before anything is written keeps an error page or a damaged body out of the cache,
    // where the existence test above would accept it on later calls.
    if (!image.loadFromData(pReply->readAll()) || !QDir().mkpath(folder))
        return;
    // QSaveFile puts the file in place only on commit, so an interrupted write leaves no partial
    // icon under the final name.
    QSaveFile file(strLocalPath);
    // The picture is encoded anew in the format its suffix names: PNG data fetched as "x.jpg" is
    // stored as a JPEG.
    const QByteArray format = QFileInfo(name).suffix().toLatin1();
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, format.isEmpty() ? nullptr : format.constData())
        || !file.commit())
        qWarning().noquote() << QStringLiteral("图标保存失败：") + strLocalPath;
}

void GetModuleHelpUrl(const QString& strModule, QString& strUrl)
{
    static QList<KVRWebUrlItem> s_helpList;
    // An empty list stands for "not fetched yet", so a help file without entries is requested
    // again on each call.
    if (s_helpList.isEmpty()) {
        KVROptionsConfigTool tool;
        tool.GetHelpUrlConfig(s_helpList);
    }
    for (const KVRWebUrlItem& item : s_helpList) {
        // Names are compared with case, and the first match in file order wins over later
        // duplicates.
        if (item.Name == strModule) {
            strUrl = item.URL;
            return;
        }
    }
}

} // namespace KVR
