/*
 * Checks a fake cloud server from two sides: through the KVRCloudServiceTool client and through
 * raw HTTP requests whose cookie, query and body the test picks itself. The fixture points both
 * server settings at the fake's base URL and registers one user with a root folder, and a test
 * then logs in to get a session. That session is a cookie kept by the tool's network manager, so
 * raw requests sent through the same manager count as logged in. Outcomes are read from the reply
 * and also from the fake's own nodes, file data and recorded requests.
 */
#include "tool/kvrcloudservicetool.h"
#include "tool/kvronlinesettings.h"

#include "fakecloud.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace KVR;
using TestSupport::FakeCloud;
using TestSupport::FakeCloudAccount;
using TestSupport::FakeCloudScript;

namespace {

// The server addresses and time limits are static settings shared by the whole process, so
// TearDown reloads them to keep these values out of later tests. The fake is a member and
// therefore outlives every tool that a test body creates on its stack.
class FakeCloudTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both addresses must lead to the fake before a tool logs in, since they decide where its
        // requests go.
        KVROnlineSettings::SetValueForTest("Servers/WebServer", cloud.BaseUrl());
        KVROnlineSettings::SetValueForTest("Servers/ServiceApi", cloud.BaseUrl());
        SetTimeOut(2000);
        FakeCloudAccount account;
        account.account = "u1";
        account.password = "pw";
        user = cloud.AddAccount(account);
        root = cloud.AddNode(user, "KVRRoot", KVRCloudLayerFolder);
    }
    void TearDown() override { KVROnlineSettings::Reload(); }

    // Login and ordinary requests get the same limit. ScriptedFailures drops it to 200 ms so that
    // an answer that never comes costs little waiting.
    static void SetTimeOut(int ms)
    {
        KVROnlineSettings::SetValueForTest("TimeOuts/Request", ms);
        KVROnlineSettings::SetValueForTest("TimeOuts/Login", ms);
    }

    // The result code of a raw form post with the given cookie header.
    int RawCode(const QByteArray& cookie)
    {
        QNetworkAccessManager manager;
        QNetworkRequest request(QUrl(cloud.BaseUrl() + "kvrcloud/queryChildNode.action"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        if (!cookie.isEmpty())
            request.setRawHeader("Cookie", cookie);
        // The root's guid is valid for the first user, so the result code depends on the cookie
        // alone.
        QNetworkReply* reply = manager.post(request, "nodeGuid=" + root.toUtf8());
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // The loop is the timer's context object, so a timer still pending when this function
        // returns is dropped instead of calling a dead loop.
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        // A timed out, empty or non-JSON reply has no result code and gives -1, which matches none
        // of the expected codes.
        const int code = QJsonDocument::fromJson(reply->readAll()).object().value("resultCode").toInt(-1);
        delete reply;
        return code;
    }

    FakeCloud cloud;
    QString user;
    QString root;
};

} // namespace

TEST_F(FakeCloudTest, CloudActionsNeedTheLoginCookie)
{
    KVRCloudServiceTool tool;
    ASSERT_TRUE(tool.LoginLegacy("u1", "pw"));
    QList<KVRResultData> nodes;
    ASSERT_TRUE(tool.GetChildNode(root, nodes));
    // Taken from the fake's record of the client's last request, this is the cookie just as the
    // client sent it, name and value together.
    const QByteArray cookie = cloud.RequestsOf("kvrcloud/queryChildNode.action").last().Header("Cookie");
    ASSERT_FALSE(cookie.isEmpty());

    // The "other name" case keeps the valid session value but puts it under OTHER, so the cookie's
    // name has to be checked as well as its value. The last case hides the cookie between two
    // others, which needs the header to be split at its separators.
    const struct
    {
        const char* name;
        QByteArray cookie;
        int code;
    } cases[] = {
        {"none", QByteArray(), FakeCloud::kNotLoggedIn},
        {"forged", "KVRSESSION=session-999999", FakeCloud::kNotLoggedIn},
        {"other name", "OTHER=" + cookie.mid(cookie.indexOf('=') + 1), FakeCloud::kNotLoggedIn},
        {"the login's", cookie, 1},
        {"among others", "a=b; " + cookie + "; c=d", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RawCode(c.cookie), c.code);
    }

    // A second user sees none of the first user's nodes.
    FakeCloudAccount second;
    second.account = "u2";
    second.password = "pw2";
    cloud.AddAccount(second);
    KVRCloudServiceTool other;
    ASSERT_TRUE(other.LoginLegacy("u2", "pw2"));
    EXPECT_FALSE(other.GetChildNode(root, nodes));
    EXPECT_FALSE(other.RenameNode(root, "mine"));
    // Read from the fake itself, because a refused rename must also leave the stored name alone.
    EXPECT_EQ(cloud.Node(root).name, "KVRRoot");
    // This is the first user's password, so a password known to the server is still refused for
    // another account.
    EXPECT_FALSE(other.LoginLegacy("u2", "pw"));
}

TEST_F(FakeCloudTest, MySharesComeInPagesOfNine)
{
    KVRCloudServiceTool tool;
    ASSERT_TRUE(tool.LoginLegacy("u1", "pw"));
    const QString plots = cloud.AddNode(root, "KVRPlot", KVRCloudPlotFolder);
    QStringList codes;
    // Ten shares are one more than a page holds. ShareNode writes the new code into the share it
    // is given, and the codes are collected in the order of creation.
    for (int i = 0; i < 10; ++i) {
        KVRShareInfo share;
        share.shareObjectType = "1";
        ASSERT_TRUE(tool.ShareNode(share, {cloud.AddNode(plots, QString::number(i), KVRCloudPlot)}));
        codes << share.shareCode;
    }
    EXPECT_EQ(cloud.ShareCodes(user), codes);

    // A page past the end is still a successful call: it has no shares but reports the full count
    // of 10.
    const struct
    {
        int page;
        int shares;
    } pages[] = {{1, 9}, {2, 1}, {3, 0}};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.page);
        KVRServicesReturnedData record;
        ASSERT_TRUE(tool.GetMySharing(p.page, record));
        EXPECT_EQ(record.count, "10");
        ASSERT_EQ(record.shares.size(), p.shares);
        if (p.shares > 0) {
            // Page 1 must begin with codes[0] and page 2 with codes[(2 - 1) * 9] = codes[9], so
            // pages follow the order of creation without gap or overlap.
            EXPECT_EQ(record.shares.first().shareCode, codes[(p.page - 1) * 9]);
        }
    }
}

TEST_F(FakeCloudTest, ScriptedFailures)
{
    KVRCloudServiceTool tool;
    ASSERT_TRUE(tool.LoginLegacy("u1", "pw"));
    const QString action = "kvrcloud/newFolder.action";
    // The "status" body claims success, so the client must fail on the HTTP status alone. In the
    // "never" case the folder is created although the client gives up after 200 ms, so a timeout
    // does not mean that nothing happened on the server. The minimum times lie 20 ms below the
    // real waits to allow for timer rounding.
    const struct
    {
        const char* name;
        FakeCloudScript script;
        int timeOutMs;
        bool success;
        int folders; // below the root afterwards, from one each
        qint64 minMs;
    } cases[] = {
        {"status", FakeCloudScript::Status(503, R"({"resultCode":1,"nodeId":"x"})"), 2000, false, 0, 0},
        {"body", FakeCloudScript::Body(R"({"resultCode":3})"), 2000, false, 0, 0},
        {"delay", FakeCloudScript::Delay(300), 2000, true, 1, 280},
        {"never", FakeCloudScript::Never(), 200, false, 1, 180},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A parent for each case keeps the folder counts apart, and the four parents are what the
        // last check counts below the root.
        const QString parent = cloud.AddNode(root, c.name, KVRCloudLayerFolder);
        cloud.SetScript(action, c.script);
        SetTimeOut(c.timeOutMs);
        QElapsedTimer clock;
        clock.start();
        // A marker that a failed call must leave as it is; a successful one replaces it with the
        // new guid.
        QString guid = "kept";
        EXPECT_EQ(tool.CreateFolder(parent, guid, KVRCloudPlotFolder), c.success);
        EXPECT_GE(clock.elapsed(), c.minMs);
        EXPECT_EQ(cloud.Children(parent).size(), c.folders);
        EXPECT_EQ(guid == "kept", !c.success);

        // Cleared, the action answers at once again.
        cloud.ClearScript(action);
        SetTimeOut(2000);
        clock.start();
        EXPECT_TRUE(tool.CreateFolder(parent, guid, KVRCloudPlotFolder));
        EXPECT_LT(clock.elapsed(), 1000);
        // One more than before shows that the earlier outcome, including a folder made behind a
        // timeout, was neither repeated nor undone.
        EXPECT_EQ(cloud.Children(parent).size(), c.folders + 1);
    }
    // Other actions are not touched by a script.
    cloud.SetScript(action, FakeCloudScript::Never());
    QList<KVRResultData> nodes;
    EXPECT_TRUE(tool.GetChildNode(root, nodes));
    EXPECT_EQ(nodes.size(), 4);
}

TEST_F(FakeCloudTest, ImportedCopyOfATakenNameGetsASuffix)
{
    KVRCloudServiceTool owner;
    ASSERT_TRUE(owner.LoginLegacy("u1", "pw"));
    const QString shared = cloud.AddNode(root, "roads.kml.zip", KVRCloudLayerFile);
    const QString folder = cloud.AddNode(root, "f", KVRCloudLayerFolder);
    cloud.AddNode(folder, "inner.kml.zip", KVRCloudLayerFile);
    KVRShareInfo share;
    share.shareObjectType = "2";
    ASSERT_TRUE(owner.ShareNode(share, {shared, folder}));

    FakeCloudAccount second;
    second.account = "u2";
    second.password = "pw2";
    const QString secondUser = cloud.AddAccount(second);
    const QString target = cloud.AddNode(secondUser, "KVRRoot", KVRCloudLayerFolder);
    // The name is taken in the target before the import, which forces the suffix on the copy.
    cloud.AddNode(target, "roads.kml.zip", KVRCloudLayerFile);
    KVRCloudServiceTool reader;
    ASSERT_TRUE(reader.LoginLegacy("u2", "pw2"));
    int code = 0;
    ASSERT_TRUE(reader.AddShareData({shared, folder}, target, code));

    QStringList names;
    for (const QString& guid : cloud.Children(target))
        names << cloud.Node(guid).name;
    // The suffix goes behind the whole name, extension included, and the copies follow the
    // existing node in the order they were requested.
    EXPECT_EQ(names, (QStringList{"roads.kml.zip", "roads.kml.zip(1)", "f"}));
    // The folder's content keeps its names.
    const QString copiedFolder = cloud.Children(target).last();
    ASSERT_EQ(cloud.Children(copiedFolder).size(), 1);
    EXPECT_EQ(cloud.Node(cloud.Children(copiedFolder).first()).name, "inner.kml.zip");
}

namespace {

// Member order matters, because Send fills this by position. A request that timed out leaves a
// status of 0.
struct RawReply
{
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

// Runs one request to its end or for five seconds at most. The reply is read completely before it
// is deleted, so the result does not depend on the manager any longer.
RawReply Send(QNetworkAccessManager& manager, QNetworkRequest request, const QByteArray& body, bool post)
{
    QNetworkReply* reply = post ? manager.post(request, body) : manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    RawReply result{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(), reply->error()};
    delete reply;
    return result;
}

} // namespace

TEST_F(FakeCloudTest, UploadTakesAMultipartArchiveIntoTheFolder)
{
    KVRCloudServiceTool tool;
    ASSERT_TRUE(tool.LoginLegacy("u1", "pw"));
    // The content ends in a line break and two dashes, just as a boundary line begins, so a parser
    // that does not match the whole boundary would cut it short. The length is 4 + 18 + 2 + 2 = 26
    // bytes.
    const QByteArray archive("PK\x03\x04 not really a zip \r\n--", 26);
    const QByteArray boundary = "---------------------------123";
    const QByteArray framed = "--" + boundary + "\r\nContent-Disposition: form-data;name=\"file\";filename=\"r.zip\"\r\n"
                              "Content-Type: application/zip\r\n\r\n" + archive + "\r\n--" + boundary + "--\r\n";
    // The declared size has to match the extracted file, not the framed body. The accepted upload
    // comes first, so the single child found afterwards also proves that the three refused ones
    // stored nothing.
    const struct
    {
        const char* name;
        QString folder;
        qint64 size;
        QByteArray body;
        int code;
    } cases[] = {
        {"accepted", root, archive.size(), framed, 1},
        {"size differs", root, archive.size() + 1, framed, 0},
        {"no such folder", "node-999999", archive.size(), framed, 0},
        {"not multipart", root, archive.size(), "file=r.zip", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QNetworkRequest request(QUrl(cloud.BaseUrl() + FakeCloud::kUpload + "?parentGuid=" + c.folder +
                                     "&nodeName=r.zip&nodeType=2&filesize=" + QString::number(c.size)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "multipart/form-data; boundary=" + boundary);
        const RawReply reply = Send(*tool.GetNetworkManager(), request, c.body, true);
        EXPECT_EQ(c.code, QJsonDocument::fromJson(reply.body).object().value("resultCode").toInt(-1));
    }
    const QStringList children = cloud.Children(root);
    ASSERT_EQ(1, children.size());
    EXPECT_EQ("r.zip", cloud.Node(children.first()).name);
    EXPECT_EQ(KVRCloudLayerFile, cloud.Node(children.first()).nodeType);
    EXPECT_EQ(archive, cloud.FileData(children.first()));
    // Refused uploads are recorded too, hence four requests for one stored file.
    EXPECT_EQ(4, cloud.RequestsOf(FakeCloud::kUpload).size());

    // Without the session cookie nothing is stored.
    QNetworkAccessManager stranger;
    // The folder exists and the size of 26 is right, so the refusal is not owed to either of them.
    QNetworkRequest request(QUrl(cloud.BaseUrl() + FakeCloud::kUpload + "?parentGuid=" + root + "&nodeName=s.zip&filesize=26"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "multipart/form-data; boundary=" + boundary);
    EXPECT_EQ(int(FakeCloud::kNotLoggedIn),
              QJsonDocument::fromJson(Send(stranger, request, framed, true).body).object().value("resultCode").toInt());
    EXPECT_EQ(1, cloud.Children(root).size());
}

TEST_F(FakeCloudTest, DownloadServesTheRegisteredArchive)
{
    KVRCloudServiceTool tool;
    ASSERT_TRUE(tool.LoginLegacy("u1", "pw"));
    const QString node = cloud.AddNode(root, "r.kml.zip", KVRCloudLayerFile);
    const QByteArray bytes(5000, 'z');
    cloud.SetFileData(node, bytes);
    // Without a range argument no Range header is sent, and the whole file is expected.
    auto get = [&](const QString& guid, const QByteArray& range = QByteArray()) {
        QNetworkRequest request(QUrl(cloud.BaseUrl() + FakeCloud::kDownload + "?guid=" + guid + "&nodeName=r.kml.zip"));
        if (!range.isEmpty())
            request.setRawHeader("Range", range);
        return Send(*tool.GetNetworkManager(), request, QByteArray(), false);
    };
    EXPECT_EQ(bytes, get(node).body);
    EXPECT_EQ(404, get("node-999999").status);
    // Of 5000 bytes, an open range from 4000 leaves the last 1000.
    const RawReply part = get(node, "bytes=4000-");
    EXPECT_EQ(206, part.status);
    EXPECT_EQ(bytes.mid(4000), part.body);

    TestSupport::HttpRouteOptions options;
    // A server may ignore a range and answer 200 with everything, which a resuming client has to
    // tell apart from 206.
    options.range = TestSupport::HttpRouteOptions::RangeMode::Ignore;
    options.pieces = 2;
    cloud.SetDownloadOptions(options);
    EXPECT_EQ(200, get(node, "bytes=4000-").status);
    options.abortAfterBytes = 1000;
    cloud.SetDownloadOptions(options);
    // The connection breaks after 1000 bytes: the reply reports an error but still hands over what
    // arrived before.
    const RawReply cut = get(node);
    EXPECT_NE(QNetworkReply::NoError, cut.error);
    EXPECT_EQ(bytes.left(1000), cut.body);

    // The script takes precedence over the download options, which are still set to abort.
    cloud.SetScript(FakeCloud::kDownload, FakeCloudScript::Status(500));
    EXPECT_EQ(500, get(node).status);
    EXPECT_EQ(6, cloud.RequestsOf(FakeCloud::kDownload).size());
}
