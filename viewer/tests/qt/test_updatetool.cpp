#include "dialog/kvrprompt.h"
#include "tool/kvronlinesettings.h"
#include "tool/kvrprocesslauncher.h"
#include "tool/kvrupdatetool.h"
#include "window/kvrglobals.h"
#include "window/kvrupdateinfo.h"

#include "loopbackhttpserver.h"
#include "qtmessagerecorder.h"
#include "servicesini.h"
#include "tempappdata.h"
#include "urlopenrecorder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <memory>

using namespace KVR;
using TestSupport::HttpResponse;
using TestSupport::LoopbackHttpServer;
using TestSupport::QtMessageRecorder;

namespace {

QByteArray ViewerXml(const QByteArray& nowVersion)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Update><NowVersion>" + nowVersion
        + "</NowVersion><Path>pkg/full.zip</Path><CanJump>false</CanJump><NowEngineVersion>5.1</NowEngineVersion>"
          "<NowExeHash>AB12</NowExeHash><NowVersionHash>CD34</NowVersionHash><ExePath>pkg/inc.zip</ExePath>"
          "<MinVersion>2.0.0.0</MinVersion><Other>x</Other></Update>";
}

QStringList Fields(const KVRUpdateInfo& info)
{
    return {info.NowVersion, info.Path, info.CanJump, info.NowEngineVersion, info.NowExeHash, info.NowVersionHash,
        info.ExePath, info.MinVersion, info.CurrentVersion, info.UpdateLog, info.UpdateMode, info.PackageType};
}

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// An Ed25519 key pair made for the test.
class SigningKey
{
public:
    SigningKey()
    {
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
            EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), &EVP_PKEY_CTX_free);
        EVP_PKEY* key = nullptr;
        if (context && EVP_PKEY_keygen_init(context.get()) == 1 && EVP_PKEY_keygen(context.get(), &key) == 1)
            m_key.reset(key);
    }

    QByteArray PublicKey() const
    {
        QByteArray bytes(32, '\0');
        size_t size = size_t(bytes.size());
        if (!m_key || EVP_PKEY_get_raw_public_key(m_key.get(), reinterpret_cast<unsigned char*>(bytes.data()), &size) != 1)
            return QByteArray();
        return bytes;
    }

    QByteArray Sign(const QByteArray& data) const
    {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        QByteArray signature(64, '\0');
        size_t size = size_t(signature.size());
        if (!m_key || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, m_key.get()) != 1
            || EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                   reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size())) != 1)
            return QByteArray();
        return signature;
    }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> m_key{nullptr, &EVP_PKEY_free};
};

class UpdateToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = m_appData.Path() + "/program";
        ASSERT_TRUE(QDir().mkpath(m_folder));
        m_updater = m_folder + "/OrvantaUpdater";
        WriteServicesIni(m_server.BaseUrl(), m_updater);
        g_strViewerVersion = "2.3.1.0";
    }

    void TearDown() override
    {
        KVRUpdateTool::SetExitHook({});
        KVRUpdateTool::SetUpdaterPublicKeyForTest(QByteArray());
        KVRProcessLauncher::SetStarter({});
        KVRPrompt::SetAnswerer({});
        g_strViewerVersion.clear();
        KVROnlineSettings::Reload();
    }

    void ServeUpdater(const QByteArray& version, const QByteArray& path)
    {
        m_server.AddRoute("GET", "/Config/UpdateEXEX64.xml",
            HttpResponse{200, {}, "<Update><NowVersion>" + version + "</NowVersion><Path>" + path + "</Path></Update>"});
    }

    QStringList FolderEntries() const { return QDir(m_folder).entryList(QDir::Files | QDir::Hidden); }

    TestSupport::TempAppData m_appData;
    LoopbackHttpServer m_server;
    QString m_folder;
    QString m_updater;
};

} // namespace

TEST_F(UpdateToolTest, NewerViewerVersions)
{
    m_server.AddRoute("GET", "/Config/OrvantaViewerQtX64UpdateLogU.txt", HttpResponse{200, {}, u8"修复了若干问题\nfixes"});
    struct Case
    {
        const char* running;
        const char* server;
        bool newer;
    };
    const Case cases[] = {
        {"2.3.1.0", "2.3.2.0", true},
        {"2.3.1", "2.3.1.0", false},
        {"2.3.9.0", "2.3.10.0", true},
        {"2.3.2.0", "2.3.1.0", false},
        {"2.3.1.0", "2.3.1.0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.running) + " / " + c.server);
        m_server.AddRoute("GET", "/Config/OrvantaViewerQtX64Update.xml", HttpResponse{200, {}, ViewerXml(c.server)});
        g_strViewerVersion = c.running;
        KVRUpdateTool tool;
        KVRUpdateInfo info;
        EXPECT_EQ(tool.HasNewVersion(info), c.newer);
        EXPECT_EQ(info.NowVersion, QString(c.server));
        EXPECT_EQ(info.MinVersion, QString("2.0.0.0"));
        EXPECT_EQ(info.CurrentVersion, c.newer ? QString(c.running) : QString());
        EXPECT_EQ(info.UpdateLog, c.newer ? QString::fromUtf8(u8"修复了若干问题\nfixes") : QString());
    }
}

TEST_F(UpdateToolTest, UpdateInfoFillsTheServerFieldsAndTheRunningVersion)
{
    m_server.AddRoute("GET", "/Config/OrvantaViewerQtX64Update.xml",
        HttpResponse{200, {}, ViewerXml("2.4.0.0").replace("<MinVersion>2.0.0.0</MinVersion>",
                                  "<MinVersion>2.0.0.0</MinVersion><MinVersion>2.1.0.0</MinVersion>")});
    KVRUpdateTool tool;
    KVRUpdateInfo info;
    info.UpdateMode = "1";
    EXPECT_FALSE(tool.GetUpdateInfo(info));
    EXPECT_EQ(Fields(info), (QStringList{"2.4.0.0", "pkg/full.zip", "false", "5.1", "AB12", "CD34", "pkg/inc.zip", "2.1.0.0",
                                "2.3.1.0", "", "1", ""}));
    ASSERT_EQ(m_server.RequestCount(), 1);
    const QString target = QString::fromLatin1(m_server.Requests()[0].target);
    EXPECT_TRUE(QRegularExpression("^/Config/OrvantaViewerQtX64Update\\.xml\\?time=\\d{17}$").match(target).hasMatch())
        << target.toStdString();
}

TEST_F(UpdateToolTest, MissingVersionFileLeavesTheRecordEmpty)
{
    KVRUpdateTool tool;
    KVRUpdateInfo info;
    EXPECT_FALSE(tool.HasNewVersion(info));
    EXPECT_EQ(Fields(info), QStringList() << "" << "" << "" << "" << "" << "" << "" << "" << "" << "" << "" << "");
    EXPECT_EQ(m_server.RequestCount(), 1);
}

TEST_F(UpdateToolTest, UpdaterVersionComparesWithTheSidecar)
{
    ASSERT_TRUE(WriteBytes(m_updater, "#!/bin/sh\n"));
    ASSERT_TRUE(WriteBytes(m_updater + ".version", "1.0.0.1\n"));
    struct Case
    {
        const char* server;
        bool newer;
    };
    const Case cases[] = {{"1.0.0.2", true}, {"1.0.0.1", false}, {"1.0.0.0", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        // Path comes first: reading must go on to the version.
        m_server.AddRoute("GET", "/Config/UpdateEXEX64.xml",
            HttpResponse{200, {}, QByteArray("<Update><Path>bin/updater</Path><NowVersion>") + c.server + "</NowVersion></Update>"});
        KVRUpdateTool tool;
        EXPECT_EQ(tool.HasUpdateEXENewVersion(), c.newer);
    }

    // Without its program a version counts for nothing.
    ASSERT_TRUE(QFile::remove(m_updater));
    KVRUpdateTool tool;
    EXPECT_TRUE(tool.HasUpdateEXENewVersion());
}

TEST_F(UpdateToolTest, WithoutSidecarOrUpdaterFileNothingIsWritten)
{
    KVRUpdateTool tool;
    SigningKey key;
    KVRUpdateTool::SetUpdaterPublicKeyForTest(key.PublicKey());
    EXPECT_TRUE(tool.HasUpdateEXENewVersion());
    EXPECT_FALSE(tool.DownloadUpdateExe());
    EXPECT_EQ(m_server.RequestCount(), 1);
    EXPECT_TRUE(FolderEntries().isEmpty()) << FolderEntries().join(' ').toStdString();
}

TEST_F(UpdateToolTest, SignedUpdaterReplacesTheOldOne)
{
    SigningKey key;
    const QByteArray updater = "#!/bin/sh\necho new updater\n";
    const QByteArray signature = key.Sign(updater);
    ASSERT_EQ(signature.size(), 64);
    m_server.AddRoute("GET", "/bin/updater", HttpResponse{200, {}, updater});
    m_server.AddRoute("GET", "/bin/updater.sig", HttpResponse{200, {}, signature});
    m_server.AddRoute("GET", "/bin64/updater", HttpResponse{200, {}, updater});
    m_server.AddRoute("GET", "/bin64/updater.sig", HttpResponse{200, {}, signature.toBase64() + "\n"});

    for (const char* path : {"bin/updater", "bin64/updater"}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(WriteBytes(m_updater, "old"));
        ASSERT_TRUE(WriteBytes(m_updater + ".version", "1.0.0.1\n"));
        ServeUpdater("1.0.0.2", path);
        KVRUpdateTool::SetUpdaterPublicKeyForTest(key.PublicKey());
        m_server.ClearRequests();
        KVRUpdateTool tool;
        ASSERT_TRUE(tool.HasUpdateEXENewVersion());
        EXPECT_TRUE(tool.DownloadUpdateExe());
        EXPECT_EQ(ReadBytes(m_updater), updater);
        EXPECT_EQ(ReadBytes(m_updater + ".version").trimmed(), QByteArray("1.0.0.2"));
        EXPECT_TRUE(QFile::permissions(m_updater) & QFileDevice::ExeOwner);
        EXPECT_FALSE(QFile::exists(m_updater + ".download"));
        ASSERT_EQ(m_server.RequestCount(), 3);
        EXPECT_EQ(m_server.Requests()[1].path, "/" + QByteArray(path));
        // The client asks for no encoding by hand: Qt decodes what it negotiates.
        EXPECT_NE(m_server.Requests()[1].Header("Accept-Encoding"), QByteArray("gzip"));
    }
}

TEST_F(UpdateToolTest, UnverifiedUpdaterLeavesEverythingAsItWas)
{
    SigningKey key;
    SigningKey other;
    const QByteArray updater = "#!/bin/sh\necho new updater\n";
    m_server.AddRoute("GET", "/wrong/updater", HttpResponse{200, {}, updater});
    m_server.AddRoute("GET", "/wrong/updater.sig", HttpResponse{200, {}, other.Sign(updater)});
    m_server.AddRoute("GET", "/changed/updater", HttpResponse{200, {}, updater + " "});
    m_server.AddRoute("GET", "/changed/updater.sig", HttpResponse{200, {}, key.Sign(updater)});
    m_server.AddRoute("GET", "/short/updater", HttpResponse{200, {}, updater});
    m_server.AddRoute("GET", "/short/updater.sig", HttpResponse{200, {}, key.Sign(updater).left(63)});
    m_server.AddRoute("GET", "/nosig/updater", HttpResponse{200, {}, updater});
    m_server.AddRoute("GET", "/good/updater", HttpResponse{200, {}, updater});
    m_server.AddRoute("GET", "/good/updater.sig", HttpResponse{200, {}, key.Sign(updater)});
    struct Case
    {
        const char* name;
        const char* path;
        QByteArray key;
    };
    const Case cases[] = {
        {"signed by another key", "wrong/updater", key.PublicKey()},
        {"other bytes", "changed/updater", key.PublicKey()},
        {"short signature", "short/updater", key.PublicKey()},
        {"no signature", "nosig/updater", key.PublicKey()},
        {"no key", "good/updater", QByteArray()},
    };
    ASSERT_TRUE(WriteBytes(m_updater, "old"));
    ASSERT_TRUE(WriteBytes(m_updater + ".version", "1.0.0.1\r\n"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServeUpdater("1.0.0.2", c.path);
        KVRUpdateTool::SetUpdaterPublicKeyForTest(c.key);
        KVRUpdateTool tool;
        ASSERT_TRUE(tool.HasUpdateEXENewVersion());
        EXPECT_FALSE(tool.DownloadUpdateExe());
        EXPECT_EQ(ReadBytes(m_updater), QByteArray("old"));
        EXPECT_EQ(ReadBytes(m_updater + ".version"), QByteArray("1.0.0.1\r\n"));
        EXPECT_EQ(FolderEntries(), (QStringList{"OrvantaUpdater", "OrvantaUpdater.version"}));
    }
}

TEST_F(UpdateToolTest, UnwritableFolderFailsBeforeAnyDownload)
{
    // A regular file where the folder should be stops even root.
    const QString blocker = m_appData.Path() + "/blocker";
    ASSERT_TRUE(WriteBytes(blocker, "file"));
    KVROnlineSettings::SetValueForTest("Updater/Path", blocker + "/OrvantaUpdater");
    ServeUpdater("1.0.0.2", "bin/updater");
    SigningKey key;
    KVRUpdateTool::SetUpdaterPublicKeyForTest(key.PublicKey());
    KVRUpdateTool tool;
    ASSERT_TRUE(tool.HasUpdateEXENewVersion());
    QtMessageRecorder recorder;
    EXPECT_FALSE(tool.DownloadUpdateExe());
    EXPECT_EQ(recorder.CountContaining(QString::fromUtf8("当前路径无法写入临时下载Update.exe文件")), 1) << recorder.Text().toStdString();
    EXPECT_EQ(m_server.RequestCount(), 1);
    EXPECT_EQ(ReadBytes(blocker), QByteArray("file"));
}

TEST_F(UpdateToolTest, StartHandsThePackageToTheUpdater)
{
    struct Call
    {
        QString program;
        QStringList arguments;
        QString folder;
    };
    QList<Call> calls;
    KVRProcessLauncher::SetStarter([&calls](const QString& program, const QStringList& arguments, const QString& folder) {
        calls.append(Call{program, arguments, folder});
        return true;
    });
    QList<int> exits;
    KVRUpdateTool::SetExitHook([&exits](int code) { exits.append(code); });
    const QString base = m_server.BaseUrl() + "/";
    struct Case
    {
        const char* path;
        const char* mode;
        bool flag;
        QString package;
        bool exits;
    };
    const Case cases[] = {
        {"pkg/full.zip", "0", false, base + "pkg/full.zip#0", true},
        {"p", "2", true, base + "p#1", true},
        {"p", "1", true, base + "p#1", false},
        {"p", "x", false, base + "p#0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " mode " + c.mode);
        calls.clear();
        exits.clear();
        KVRUpdateTool tool;
        tool.StartUpdateExe(c.path, c.mode, c.flag);
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(calls[0].program, m_updater);
        EXPECT_EQ(calls[0].arguments, (QStringList{c.package, c.mode}));
        EXPECT_EQ(calls[0].folder, m_folder);
        EXPECT_EQ(exits, c.exits ? QList<int>{0} : QList<int>());
    }
    EXPECT_EQ(m_server.RequestCount(), 0);
}

TEST_F(UpdateToolTest, RealUpdaterIsStartedWithItsArguments)
{
    const QString output = m_folder + "/arguments.txt";
    ASSERT_TRUE(WriteBytes(m_updater, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + output.toUtf8() + ".tmp\"\nmv \"" + output.toUtf8()
                                          + ".tmp\" \"" + output.toUtf8() + "\"\n"));
    ASSERT_TRUE(QFile::setPermissions(m_updater, QFile::permissions(m_updater) | QFileDevice::ExeOwner));
    int exits = 0;
    KVRUpdateTool::SetExitHook([&exits](int) { ++exits; });
    KVRUpdateTool tool;
    tool.StartUpdateExe("pkg/a b.zip", "1", false);

    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(output) && clock.elapsed() < 5000) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    EXPECT_EQ(ReadBytes(output), (m_server.BaseUrl() + "/pkg/a b.zip#0\n1\n").toUtf8());
    EXPECT_EQ(exits, 0);
}

TEST_F(UpdateToolTest, MissingUpdaterSendsTheUserToTheDownloadPage)
{
    m_server.AddRoute("GET", "/Config/weburl64.json",
        HttpResponse{200, {}, R"({"resource":[{"Name":"register","URL":"http://example.invalid/reg"},)"
                              R"({"Name":"index","URL":"http://example.invalid/download"}]})"});
    QList<KVRPromptRequest> prompts;
    KVRPrompt::SetAnswerer([&prompts](const KVRPromptRequest& request) {
        prompts.append(request);
        return QVariant(int(QMessageBox::Ok));
    });
    int exits = 0;
    KVRUpdateTool::SetExitHook([&exits](int) { ++exits; });
    UrlOpenRecorder opened("http");
    KVRUpdateTool tool;
    tool.StartUpdateExe("pkg/full.zip", "0", false);

    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].title, QString::fromUtf8("提示"));
    EXPECT_EQ(prompts[0].text, QString::fromUtf8("启动自动更新工具失败，请去OrvantaViewer官网下载最新版本"));
    EXPECT_EQ(opened.Opened(), QList<QUrl>{QUrl("http://example.invalid/download")});
    EXPECT_EQ(exits, 0);
}
