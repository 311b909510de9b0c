/*
 * Checks how the online settings are read from an INI file in a temporary application data folder,
 * what replaces missing or unusable values, and which links the resulting settings allow. A test
 * writes the file, calls Reload, and then compares the static getters with the expected values.
 * The settings belong to the whole process and keep what the last Reload found, so neither a new
 * temporary folder nor a rewritten file shows in the getters by itself. Each test therefore
 * creates its TempAppData first, because the file path follows it, and reloads before it reads a
 * value.
 */
#include "tool/kvronlinesettings.h"

#include "qtmessagerecorder.h"
#include "tempappdata.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <gtest/gtest.h>

#include <functional>

using namespace KVR;
using TestSupport::QtMessageRecorder;
using TestSupport::TempAppData;

namespace {

// One row of a settings table. The getter is held as a function returning QVariant, so getters for
// texts, numbers and lists can share one table and one comparison.
struct Expectation
{
    const char* name;
    std::function<QVariant()> getter;
    // QVariant turns a plain literal into a QString, so ASCII rows need no conversion. Rows with
    // Chinese text spell out fromUtf8.
    QVariant expected;
};

// Replaces the whole settings file without loading it; the caller must still call Reload. The
// ASSERT macros need a void function and leave just this helper, so the calling test runs on after
// a failure here.
void WriteServices(const QByteArray& utf8)
{
    // Asked for on each call, because the path depends on the temporary folder of the running
    // test.
    const QString path = KVROnlineSettings::FilePath();
    // A fresh temporary folder lacks the subfolders, and opening a file does not create them.
    // mkpath also succeeds when they exist, so a test may call this helper repeatedly.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    // Truncate matters for the tests that write twice: a shorter second text must leave no tail of
    // the first.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A failed write returns -1 and a partial one a smaller count. The QFile closes when the
    // function returns, so the bytes are in the file before the caller reloads.
    ASSERT_EQ(file.write(utf8), utf8.size());
}

// Calls the getters at the time of the check, not when the table is built, so the rows show the
// state after the latest Reload.
void Check(const QList<Expectation>& expectations)
{
    for (const Expectation& e : expectations) {
        // Adds the row's name to a failure; otherwise each row would report the same line.
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.getter(), e.expected) << e.getter().toString().toStdString();
    }
}

// Every text a message must never show.
const char* const kSecrets[] = {"AMAP-KEY-1", "TDT-KEY-2", "pw-秘密,3", "token=TOKEN-4", "ROWKEY-5", "0a72614bb2eb7528122c2e"};

} // namespace

// With no file present, Reload must fall back to the defaults quietly: it creates no file and logs
// no message.
TEST(OnlineSettings, MissingFileGivesDefaults)
{
    TempAppData appData;
    // Created before Reload, so messages from loading are counted as well as those from the
    // getters.
    QtMessageRecorder recorder;
    KVROnlineSettings::Reload();
    EXPECT_EQ(KVROnlineSettings::FilePath(), appData.Path() + "/Orvanta/UserData/Services.ini");
    EXPECT_FALSE(QFile::exists(KVROnlineSettings::FilePath()));
    // The services with a public address have a default base, while the bases of the project's own
    // servers start empty. An empty allow-list follows from the empty update server.
    Check({
        {"AMap base", &KVROnlineSettings::AMapBaseUrl, "https://restapi.amap.com/"},
        {"AMap key", &KVROnlineSettings::AMapKey, ""},
        {"Tianditu base", &KVROnlineSettings::TiandituBaseUrl, "https://api.tianditu.gov.cn/"},
        {"Tianditu key", &KVROnlineSettings::TiandituKey, ""},
        {"web server", &KVROnlineSettings::WebServerBaseUrl, ""},
        {"service API", &KVROnlineSettings::ServiceApiBaseUrl, ""},
        {"update server", &KVROnlineSettings::UpdateServerBaseUrl, ""},
        {"help pages", &KVROnlineSettings::HelpPagesUrl, ""},
        {"SRTM3 site", &KVROnlineSettings::Srtm3SiteName, ""},
        {"SRTM3 archives", &KVROnlineSettings::Srtm3ArchiveBase, ""},
        {"login row key", &KVROnlineSettings::LoginRowKey, "c40e1b7d92a6f3058be17d4c2a9e60f"},
        {"web page key", &KVROnlineSettings::WebPageKey, ""},
        {"updater", &KVROnlineSettings::UpdaterPath, QCoreApplication::applicationDirPath() + "/OrvantaUpdater"},
        {"login wait", &KVROnlineSettings::LoginTimeOutMs, 5000},
        {"request wait", &KVROnlineSettings::RequestTimeOutMs, 10000},
        {"batch wait", &KVROnlineSettings::BatchTimeOutMs, 15000},
        {"download length wait", &KVROnlineSettings::DownloadHeadTimeOutMs, 15000},
        {"POI split depth", &KVROnlineSettings::PoiSplitDepth, 6},
        {"data-server host", &KVROnlineSettings::DataServerHost, ""},
        {"data-server user", &KVROnlineSettings::DataServerUser, ""},
        {"data-server password", &KVROnlineSettings::DataServerPassword, ""},
        {"link allow-list", &KVROnlineSettings::LinkAllowList, QStringList()},
    });
    EXPECT_EQ(recorder.Count(), 0) << recorder.Text().toStdString();
}

// Reads a file that sets a value behind each getter, then changes the file to show when new values
// take effect.
TEST(OnlineSettings, ReadsUtf8FileAfterReload)
{
    TempAppData appData;
    // Loads the defaults first, so the values checked further down prove that a second Reload
    // replaces what is already in memory.
    KVROnlineSettings::Reload();
    EXPECT_EQ(KVROnlineSettings::DataServerUser(), QString());

    QtMessageRecorder recorder;
    // The values vary on purpose: bases with and without a final slash, a quoted address with
    // blanks around it, Chinese text, and a comma inside the password that must not split it.
    // There is no AllowedHosts entry, so the allow-list has to come from the update server.
    WriteServices("[AMap]\n"
                  "BaseUrl=http://127.0.0.1:8080/amap\n"
                  "Key=AMAP-KEY-1\n"
                  "[Tianditu]\n"
                  "BaseUrl=http://127.0.0.1:8080/tdt/\n"
                  "Key=TDT-KEY-2\n"
                  "[Servers]\n"
                  "WebServer=http://127.0.0.1:8080/web\n"
                  "ServiceApi=\" http://127.0.0.1:8080/api \"\n"
                  "UpdateServer=https://Files.Example.cn/update\n"
                  "[Login]\n"
                  "RowKey=ROWKEY-5\n"
                  "[Updater]\n"
                  "Path=/opt/更新/updater\n"
                  "[TimeOuts]\n"
                  "Login=200\n"
                  "Request=250\n"
                  "Batch=300\n"
                  "DownloadHead=350\n"
                  "[Search]\n"
                  "PoiSplitDepth=3\n"
                  "[DataServer]\n"
                  "Host=10.0.0.5\n"
                  "User=张三\n"
                  "Password=pw-秘密,3\n"
                  "[Links]\n"
                  "Note=http://127.0.0.1/?token=TOKEN-4\n"
                  "WebPageKey=0a72614bb2eb7528122c2e\n"
                  "HelpPages=http://127.0.0.1:8080/help\n"
                  "[Srtm3]\n"
                  "SiteName=地形站\n"
                  "ArchiveBase=http://127.0.0.1:8080/srtm\n");
    KVROnlineSettings::Reload();
    // Base addresses gain a final slash if they lack one: ".../amap" becomes ".../amap/", while
    // ".../tdt/" stays as it is. The update server keeps its capitals in the address, but its host
    // enters the allow-list in lower case, "files.example.cn".
    Check({
        {"AMap base", &KVROnlineSettings::AMapBaseUrl, "http://127.0.0.1:8080/amap/"},
        {"AMap key", &KVROnlineSettings::AMapKey, "AMAP-KEY-1"},
        {"Tianditu base over http", &KVROnlineSettings::TiandituBaseUrl, "http://127.0.0.1:8080/tdt/"},
        {"Tianditu key", &KVROnlineSettings::TiandituKey, "TDT-KEY-2"},
        {"web server", &KVROnlineSettings::WebServerBaseUrl, "http://127.0.0.1:8080/web/"},
        {"service API, blanks dropped", &KVROnlineSettings::ServiceApiBaseUrl, "http://127.0.0.1:8080/api/"},
        {"update server", &KVROnlineSettings::UpdateServerBaseUrl, "https://Files.Example.cn/update/"},
        {"help pages", &KVROnlineSettings::HelpPagesUrl, "http://127.0.0.1:8080/help/"},
        {"SRTM3 site", &KVROnlineSettings::Srtm3SiteName, QString::fromUtf8("地形站")},
        {"SRTM3 archives", &KVROnlineSettings::Srtm3ArchiveBase, "http://127.0.0.1:8080/srtm/"},
        {"login row key", &KVROnlineSettings::LoginRowKey, "ROWKEY-5"},
        {"web page key", &KVROnlineSettings::WebPageKey, "0a72614bb2eb7528122c2e"},
        {"updater", &KVROnlineSettings::UpdaterPath, QString::fromUtf8("/opt/更新/updater")},
        {"login wait", &KVROnlineSettings::LoginTimeOutMs, 200},
        {"request wait", &KVROnlineSettings::RequestTimeOutMs, 250},
        {"batch wait", &KVROnlineSettings::BatchTimeOutMs, 300},
        {"download length wait", &KVROnlineSettings::DownloadHeadTimeOutMs, 350},
        {"POI split depth", &KVROnlineSettings::PoiSplitDepth, 3},
        {"data-server host", &KVROnlineSettings::DataServerHost, "10.0.0.5"},
        {"data-server user", &KVROnlineSettings::DataServerUser, QString::fromUtf8("张三")},
        {"password with a comma", &KVROnlineSettings::DataServerPassword, QString::fromUtf8("pw-秘密,3")},
        {"allow-list from the update server", &KVROnlineSettings::LinkAllowList, QStringList{"files.example.cn"}},
    });
    // The recorder has been running since before the file was written, so this covers messages
    // from Reload and from the getters. The list also holds a token from a Note entry that no row
    // above reads.
    for (const char* secret : kSecrets)
        EXPECT_EQ(recorder.CountContaining(QString::fromUtf8(secret)), 0) << secret;

    // Values stay as read until the next Reload.
    WriteServices("[DataServer]\nUser=李四\n");
    // The file already names another user here, but the getter still answers from memory.
    EXPECT_EQ(KVROnlineSettings::DataServerUser(), QString::fromUtf8("张三"));
    KVROnlineSettings::Reload();
    EXPECT_EQ(KVROnlineSettings::DataServerUser(), QString::fromUtf8("李四"));
    // The new file has no AMap section, so the key is back to its empty default. Reload starts
    // afresh and does not merge with the values loaded earlier.
    EXPECT_EQ(KVROnlineSettings::AMapKey(), QString());
}

// An entry that is present but unusable must not reach the callers: a wait of 0 or -5 ms gives way
// to the default.
TEST(OnlineSettings, UnusableValuesFallBack)
{
    TempAppData appData;
    WriteServices("[AMap]\n"
                  "BaseUrl=\n"
                  "[TimeOuts]\n"
                  "Login=abc\n"
                  "Request=-5\n"
                  "Batch=0\n"
                  "[Search]\n"
                  "PoiSplitDepth=-1\n");
    KVROnlineSettings::Reload();
    // A base address differs from the numbers. A missing entry gives the default address, but an
    // entry present and empty stays empty. Time-outs must be above zero, so "Batch=0" gives 15000,
    // and text that is no number counts as unusable too.
    Check({
        {"an empty base turns the service off", &KVROnlineSettings::AMapBaseUrl, ""},
        {"text time-out", &KVROnlineSettings::LoginTimeOutMs, 5000},
        {"negative time-out", &KVROnlineSettings::RequestTimeOutMs, 10000},
        {"zero time-out", &KVROnlineSettings::BatchTimeOutMs, 15000},
        {"negative split depth", &KVROnlineSettings::PoiSplitDepth, 6},
    });
}

// Values set by a test lie over the loaded ones in memory and vanish with the next Reload.
TEST(OnlineSettings, TestValuesLastUntilReload)
{
    TempAppData appData;
    WriteServices("[Servers]\nWebServer=http://127.0.0.1:1/a\n");
    KVROnlineSettings::Reload();
    KVROnlineSettings::SetValueForTest("TimeOuts/Request", 200);
    // Goes through the same clean-up as a value from the file: the address is set without a final
    // slash and read back with one.
    KVROnlineSettings::SetValueForTest("Servers/ServiceApi", "http://127.0.0.1:2");
    EXPECT_EQ(KVROnlineSettings::RequestTimeOutMs(), 200);
    EXPECT_EQ(KVROnlineSettings::ServiceApiBaseUrl(), QString("http://127.0.0.1:2/"));
    // Setting two values leaves the others from the file in place.
    EXPECT_EQ(KVROnlineSettings::WebServerBaseUrl(), QString("http://127.0.0.1:1/a/"));
    KVROnlineSettings::Reload();
    // The file holds no Request entry, so the default returns, not the 200 set above.
    EXPECT_EQ(KVROnlineSettings::RequestTimeOutMs(), 10000);
    EXPECT_EQ(KVROnlineSettings::ServiceApiBaseUrl(), QString());
}

// A link needs an http or https scheme and a host on the list. The list is AllowedHosts if that
// entry exists, else the host of the update server.
TEST(OnlineSettings, LinkAllowList)
{
    TempAppData appData;
    struct Case
    {
        const char* name;
        QByteArray file;
        const char* url;
        bool allowed;
    };
    const QByteArray updateServer = "[Servers]\nUpdateServer=http://files.example.cn/update/\n";
    // The blank after the comma and the capital B must both be dropped for the "listed host" row
    // to match.
    const QByteArray listed = "[Links]\nAllowedHosts=a.example.cn, B.Example.cn\n";
    const Case cases[] = {
        {"update server host by default", updateServer, "https://files.example.cn/page.html", true},
        {"host case ignored", updateServer, "http://FILES.example.cn/x", true},
        {"other host", updateServer, "https://files.example.cn.evil.org/x", false},
        {"user info does not change the host", updateServer, "https://files.example.cn@evil.org/x", false},
        {"file scheme", updateServer, "file:///etc/passwd", false},
        {"other scheme", updateServer, "ftp://files.example.cn/x", false},
        {"no update server, no host", "", "https://files.example.cn/x", false},
        {"listed host", listed, "https://b.example.cn/x?y=1", true},
        {"list replaces the default", listed + updateServer, "https://files.example.cn/x", false},
        {"empty list allows nothing", "[Links]\nAllowedHosts=\n" + updateServer, "https://files.example.cn/x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs its own file and Reload, or it would be judged by the list of the row
        // before.
        WriteServices(c.file);
        KVROnlineSettings::Reload();
        EXPECT_EQ(KVROnlineSettings::IsLinkAllowed(QUrl(QString::fromLatin1(c.url))), c.allowed);
    }
}
