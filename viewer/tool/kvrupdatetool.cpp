/*
 * Asks the update server for the newest viewer and updater versions, renews the local updater
 * program and starts it. Requests go through Read, which waits for the reply, so callers get their
 * answer as a return value. HasUpdateEXENewVersion must run before DownloadUpdateExe on the same
 * object, because it fills the version and address members the download uses. A downloaded updater
 * replaces the old one only after its Ed25519 signature has been checked. The exit hook and the
 * test key are shared by the whole process.
 */
#include "tool/kvrupdatetool.h"

#include "ekfile.h"
#include "dialog/kvrprompt.h"
#include "tool/kvrfiletool.h"
#include "tool/kvronlinesettings.h"
#include "tool/kvroptionsconfigtool.h"
#include "tool/kvrprocesslauncher.h"
#include "window/kvrglobals.h"
#include "window/kvrupdateinfo.h"

#include <QDateTime>
#include <QDebug>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QXmlStreamReader>

#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#ifndef ORV_UPDATER_PUBKEY
// Base64 text of the raw public key, which the build may define. DownloadUpdateExe goes on only if
// it decodes to 32 bytes.
#define ORV_UPDATER_PUBKEY ""
#endif

namespace KVR {
namespace {

const int kEd25519KeySize = 32;
const int kEd25519SignatureSize = 64;

void DefaultExit(int code)
{
    // _Exit runs no destructors or exit handlers and need not flush stdio, so buffered output is
    // written out first.
    std::fflush(nullptr);
    std::_Exit(code);
}

std::function<void(int)>& ExitHook()
{
    static std::function<void(int)> hook = DefaultExit;
    return hook;
}

struct PublicKey
{
    // A flag of its own, so that an empty test key still counts as set and does not fall back to
    // the built-in one.
    bool overridden = false;
    QByteArray key;
};

PublicKey& TestKey()
{
    static PublicKey key;
    return key;
}

QByteArray UpdaterPublicKey()
{
    if (TestKey().overridden)
        return TestKey().key;
    return QByteArray::fromBase64(QByteArrayLiteral(ORV_UPDATER_PUBKEY));
}

// The signature file holds the 64 bytes themselves or their Base64 text.
QByteArray SignatureBytes(const QByteArray& body)
{
    // Tested before trimming, since a raw signature may begin or end with a byte that looks like
    // white space.
    if (body.size() == kEd25519SignatureSize)
        return body;
    // Trimming allows for a line end after the text. 64 bytes make 88 Base64 characters with
    // padding, and encoding the result again must give exactly that text.
    const QByteArray text = body.trimmed();
    QByteArray decoded = QByteArray::fromBase64(text);
    // fromBase64 skips characters outside the alphabet; only a clean text counts.
    if (decoded.size() != kEd25519SignatureSize || decoded.toBase64() != text)
        return QByteArray();
    return decoded;
}

// Ed25519 signs the message in one go, so the digest is null and the whole data goes into a single
// verify call. A key or signature of the wrong length gives false.
bool VerifyEd25519(const QByteArray& key, const QByteArray& signature, const QByteArray& data)
{
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
            reinterpret_cast<const unsigned char*>(key.constData()), size_t(key.size())),
        &EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!pkey || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
        return false;
    // Only 1 means a match. Errors can come back as negative numbers, which would pass as true in
    // a plain condition.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
               size_t(signature.size()), reinterpret_cast<const unsigned char*>(data.constData()),
               size_t(data.size()))
        == 1;
}

// Every version file address carries the time, so no cache answers it.
QString TimeQuery()
{
    // The time goes down to milliseconds, so requests made shortly after each other still differ.
    return QDateTime::currentDateTime().toString("yyyyMMddhhmmsszzz");
}

QString VersionPath(const QString& strUpdater)
{
    return strUpdater + ".version";
}

} // namespace

KVRUpdateTool::KVRUpdateTool()
    : m_strSoftVersion(g_strViewerVersion)
{
}

void KVRUpdateTool::SetExitHook(std::function<void(int)> hook)
{
    // An empty function brings the default exit back. The hook is shared by all objects of the
    // class.
    ExitHook() = hook ? std::move(hook) : DefaultExit;
}

void KVRUpdateTool::SetUpdaterPublicKeyForTest(const QByteArray& key)
{
    // Holds for the rest of the process; no call lifts it. A key that is not 32 bytes long makes
    // DownloadUpdateExe refuse.
    TestKey().overridden = true;
    TestKey().key = key;
}

bool KVRUpdateTool::WaitForReply(int msec)
{
    return WaitForReplyWithTimeout(this, msec);
}

// Null means that the request did not start or ran out of time. A reply that is returned may still
// have failed, so callers check error() before they read it.
QNetworkReply* KVRUpdateTool::Read(const QString& strUrl, const QString& strTimeOutLog)
{
    QNetworkReply* pReply = StartGet(QNetworkRequest(QUrl(strUrl)));
    if (!pReply)
        return nullptr;
    // True means that the time ran out, not that the reply came.
    if (WaitForReply(KVROnlineSettings::RequestTimeOutMs())) {
        qWarning().noquote() << strTimeOutLog;
        return nullptr;
    }
    return pReply;
}

void KVRUpdateTool::ParseViewerVersionInfo(const QByteArray& body, KVRUpdateInfo& info)
{
    // Runs parallel to the fields list below: both need the same order and the same eight entries.
    static const char* const names[] = {"NowVersion", "Path", "CanJump", "NowEngineVersion", "NowExeHash",
        "NowVersionHash", "ExePath", "MinVersion"};
    QHash<QString, QString> values;
    QXmlStreamReader reader(body);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = reader.name().toString();
        for (const char* wanted : names) {
            if (name == QLatin1String(wanted)) {
                // An element counts at any depth, and a repeated one replaces the earlier value.
                // Text inside child elements is left out.
                values.insert(name, reader.readElementText(QXmlStreamReader::SkipChildElements));
                break;
            }
        }
    }
    QString* const fields[] = {&info.NowVersion, &info.Path, &info.CanJump, &info.NowEngineVersion, &info.NowExeHash,
        &info.NowVersionHash, &info.ExePath, &info.MinVersion};
    // Every field is written, so an element the body lacks empties its field.
    for (int i = 0; i < 8; ++i)
        *fields[i] = values.value(QLatin1String(names[i]));
}

void KVRUpdateTool::ParseUpdaterVersionInfo(const QByteArray& body, QString& strVersion, QString& strPath)
{
    strVersion.clear();
    strPath.clear();
    QXmlStreamReader reader(body);
    // Stops once both values are known, so later elements with these names are not read. A parse
    // error also ends the loop and keeps what was found so far.
    while (!reader.atEnd() && (strVersion.isEmpty() || strPath.isEmpty())) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("NowVersion"))
            strVersion = reader.readElementText(QXmlStreamReader::SkipChildElements);
        else if (reader.name() == QLatin1String("Path"))
            strPath = reader.readElementText(QXmlStreamReader::SkipChildElements);
    }
}

bool KVRUpdateTool::ReadViewerVersionInfo(KVRUpdateInfo& info)
{
    const QString base = KVROnlineSettings::UpdateServerBaseUrl();
    if (!HasBaseUrl(base, QStringLiteral("更新服务")))
        return false;
    QNetworkReply* pReply = Read(base + "Config/OrvantaViewerQtX64Update.xml?time=" + TimeQuery(),
        QStringLiteral("获取服务器上的版本信息超时"));
    if (!pReply)
        return false;
    // A failed reply leaves info untouched, and the method still returns true; false is kept for a
    // missing address or a reply that never came.
    if (pReply->error() != QNetworkReply::NoError)
        qDebug().noquote() << QStringLiteral("ViewerVersionInfo配置文件解析失败");
    else
        ParseViewerVersionInfo(pReply->readAll(), info);
    return true;
}

bool KVRUpdateTool::GetUpdateInfo(KVRUpdateInfo& info)
{
    if (ReadViewerVersionInfo(info))
        info.CurrentVersion = m_strSoftVersion;
    return false;
}

bool KVRUpdateTool::HasNewVersion(KVRUpdateInfo& info)
{
    if (!ReadViewerVersionInfo(info) || !KVRFileTool::IsNewerVersion(m_strSoftVersion, info.NowVersion))
        return false;
    // Fetched only when there is something newer to show. If the log cannot be read, UpdateLog
    // stays as it was and the new version is still reported.
    GetUpdateLog(info.UpdateLog);
    info.CurrentVersion = m_strSoftVersion;
    return true;
}

void KVRUpdateTool::GetUpdateLog(QString& strLog)
{
    const QString base = KVROnlineSettings::UpdateServerBaseUrl();
    if (!HasBaseUrl(base, QStringLiteral("更新服务")))
        return;
    QNetworkReply* pReply = Read(base + "Config/OrvantaViewerQtX64UpdateLogU.txt", QStringLiteral("获取最新版本更新日志网络超时"));
    if (!pReply)
        return;
    if (pReply->error() != QNetworkReply::NoError) {
        qDebug().noquote() << QStringLiteral("UpdateLog网络应答错误");
        return;
    }
    strLog = QString::fromUtf8(pReply->readAll());
}

QString KVRUpdateTool::LocalUpdaterVersion()
{
    // A version without its program would keep a lost updater from ever coming back.
    const QString updater = KVROnlineSettings::UpdaterPath();
    QFile file(VersionPath(updater));
    if (!QFileInfo::exists(updater) || !file.open(QIODevice::ReadOnly))
        return QString();
    // DownloadUpdateExe ends the version with a line feed, which trimming removes. An empty result
    // makes HasUpdateEXENewVersion ask for a download.
    return QString::fromUtf8(file.readLine(256)).trimmed();
}

bool KVRUpdateTool::HasUpdateEXENewVersion()
{
    const QString base = KVROnlineSettings::UpdateServerBaseUrl();
    if (!HasBaseUrl(base, QStringLiteral("更新服务")))
        return false;
    QNetworkReply* pReply = Read(base + "Config/UpdateEXEX64.xml?time=" + TimeQuery(), QStringLiteral("获取Update.exe的版本信息超时"));
    if (!pReply)
        return false;
    if (pReply->error() != QNetworkReply::NoError) {
        qDebug().noquote() << QStringLiteral("UpdateVersionInfo网络应答错误");
    } else {
        QString path;
        ParseUpdaterVersionInfo(pReply->readAll(), m_strUpdateExeVersion, path);
        // The address is set only when both version and path were found, so DownloadUpdateExe can
        // take an empty address as "nothing to fetch".
        m_strUpdateExeUrl = m_strUpdateExeVersion.isEmpty() || path.isEmpty() ? QString() : base + path;
    }

    // Without a local version there is nothing to compare, so the answer is true whatever the
    // server said.
    const QString local = LocalUpdaterVersion();
    if (local.isEmpty()) {
        qDebug().noquote() << QStringLiteral("未获取到本地Update.exe的版本号，直接从网络下载。");
        return true;
    }
    if (KVRFileTool::IsNewerVersion(local, m_strUpdateExeVersion)) {
        qDebug().noquote() << QStringLiteral("服务器有新版本Update.exe了。");
        return true;
    }
    return false;
}

bool KVRUpdateTool::Download(const QString& strUrl, QByteArray& body)
{
    QNetworkReply* pReply = Read(strUrl, QStringLiteral("下载Update.exe文件超时"));
    if (!pReply)
        return false;
    if (pReply->error() != QNetworkReply::NoError) {
        qWarning().noquote() << QStringLiteral("下载失败：") + LoggableUrl(QUrl(strUrl)) + " " + pReply->errorString();
        return false;
    }
    // Written only on success; on failure the caller's body is unchanged.
    body = pReply->readAll();
    return true;
}

bool KVRUpdateTool::DownloadUpdateExe()
{
    if (m_strUpdateExeUrl.isEmpty()) {
        qWarning().noquote() << QStringLiteral("没有Update.exe的下载地址");
        return false;
    }
    const QString updater = KVROnlineSettings::UpdaterPath();
    const QString temp = updater + ".download";
    // Clears what an interrupted run may have left. The key is checked next, before any network
    // traffic.
    QFile::remove(temp);
    const QByteArray key = UpdaterPublicKey();
    if (key.size() != kEd25519KeySize) {
        qWarning().noquote() << QStringLiteral("未配置Update.exe的签名公钥，不更新Update.exe");
        return false;
    }

    QFile file(temp);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning().noquote() << QStringLiteral("当前路径无法写入临时下载Update.exe文件");
        return false;
    }
    // Every failure from here on takes the temporary file along.
    auto fail = [&file](const QString& strLog) {
        if (!strLog.isEmpty())
            qWarning().noquote() << strLog;
        file.close();
        file.remove();
        return false;
    };

    QByteArray body;
    QByteArray signature;
    // Download has logged its own failure, so no text is passed on.
    if (!Download(m_strUpdateExeUrl, body) || !Download(m_strUpdateExeUrl + ".sig", signature))
        return fail(QString());
    // Writes are buffered, so a full disk may show only at the flush.
    if (file.write(body) != body.size() || !file.flush())
        return fail(QStringLiteral("临时下载Update.exe文件写入失败"));
    // Closed before the file is renamed, because Windows does not rename a file that is held open
    // this way.
    file.close();
    // The check covers the bytes in memory, the same ones that were written above.
    if (!VerifyEd25519(key, SignatureBytes(signature), body))
        return fail(QStringLiteral("下载的Update.exe签名校验失败"));
    file.setPermissions(file.permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // QFile::rename does not overwrite, so the old program has to go first. If the rename then
    // fails, LocalUpdaterVersion finds no program and the next check asks for a download again.
    if (QFileInfo::exists(updater) && !QFile::remove(updater))
        return fail(QStringLiteral("删除老版本Update.exe失败。"));
    if (!QFile::rename(temp, updater))
        return fail(QStringLiteral("临时版本Update.exe重命名失败。"));
    // Recorded last: if this write fails, the old version text or none remains, and the next check
    // offers the download again.
    const QByteArray version = m_strUpdateExeVersion.toUtf8() + '\n';
    if (!EKC::EKFile::WriteReplacing(VersionPath(updater).toUtf8().constData(), version.constData(), size_t(version.size()))) {
        qWarning().noquote() << QStringLiteral("Update.exe的版本文件写入失败");
        return false;
    }
    return true;
}

void KVRUpdateTool::StartUpdateExe(const QString& strPath, const QString& strMode, bool bFlag)
{
    const QString updater = KVROnlineSettings::UpdaterPath();
    // The flag travels behind the address: path "a.zip" with bFlag set ends in "a.zip#1".
    const QString package = KVROnlineSettings::UpdateServerBaseUrl() + strPath + '#' + (bFlag ? '1' : '0');
    if (KVRProcessLauncher::StartDetached(updater, {package, strMode}, QFileInfo(updater).absolutePath())) {
        bool ok = false;
        const int mode = strMode.toInt(&ok);
        // Modes 0 and 2 end this process once the updater runs. For text that is no number toInt
        // also gives 0, hence the test of ok.
        if (ok && (mode == 0 || mode == 2)) {
            // The call runs on a copy, so a hook that sets another hook does not destroy itself
            // while running. A hook that returns leads to the plain return below.
            const std::function<void(int)> exit = ExitHook();
            exit(0);
        }
        return;
    }

    // The updater did not start: look up the web address named "index", first match wins, so the
    // user can fetch the program by hand.
    QList<KVRWebUrlItem> urls;
    KVROptionsConfigTool().GetWebUrlConfig(urls);
    QString index;
    for (const KVRWebUrlItem& item : urls) {
        if (item.Name == QLatin1String("index")) {
            index = item.URL;
            break;
        }
    }
    KVRPrompt::Information(nullptr, QStringLiteral("提示"), QStringLiteral("启动自动更新工具失败，请去OrvantaViewer官网下载最新版本"));
    const QUrl url(index);
    const QString scheme = url.scheme().toLower();
    // Only web addresses are opened; a missing entry or a scheme such as file: ends with the
    // message alone.
    if (scheme == "http" || scheme == "https")
        QDesktopServices::openUrl(url);
}

} // namespace KVR
