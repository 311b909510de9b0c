/*
 * Tests KVRCloudServiceTool against an in-process fake cloud: a test calls the tool, then checks
 * both what came back and the request the fake recorded. The fixture points the settings at the
 * fake, adds one account and owns a tool; drive calls need the legacy login first, because its
 * cookie is what the server accepts. Scripted answers replace the fake's own behaviour for one
 * action until they are cleared. Output arguments are usually seeded with a marker such as "old"
 * or "kept", so a failed call that still writes shows up. Two further tests run without the
 * fixture, one with a server that answers too late and one with empty base addresses.
 */
#include "tool/kvrcloudplotdata.h"
#include "tool/kvrcloudservicetool.h"
#include "tool/kvronlinesettings.h"

#include "fakecloud.h"
#include "loopbackhttpserver.h"
#include "qtmessagerecorder.h"

#include "ekcolor3.h"
#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekgeopoint3d.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "ekiconpointstyle3d.h"
#include "ekpolygonstyle3d.h"
#include "eksimplelinestyle3d.h"
#include "ektextstyle.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QPixmap>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace KVR;
using TestSupport::FakeCloud;
using TestSupport::FakeCloudAccount;
using TestSupport::FakeCloudScript;
using TestSupport::HttpRequest;
using TestSupport::QtMessageRecorder;

namespace {

// An ordered list rather than a map, so comparing two forms checks the order of the fields as well
// as their names and values.
typedef QList<QPair<QString, QString>> Form;

// GetChildNode and GetSharedChildNode both post to this action; the shared call differs by its
// extra form fields.
const char* const kChildren = "kvrcloud/queryChildNode.action";

// Sends both base addresses to one server, so the drive calls and the account service calls are
// recorded in the same place. The settings are static and outlive the tool, so whoever calls this
// has to call KVROnlineSettings::Reload() at the end.
void PointSettingsAt(const QString& base, int timeOutMs)
{
    KVROnlineSettings::SetValueForTest("Servers/WebServer", base);
    KVROnlineSettings::SetValueForTest("Servers/ServiceApi", base);
    KVROnlineSettings::SetValueForTest("TimeOuts/Request", timeOutMs);
    KVROnlineSettings::SetValueForTest("TimeOuts/Login", timeOutMs);
}

// Reduces nodes to their guids in list order, so one comparison covers count, order and identity.
QStringList Guids(const QList<KVRResultData>& nodes)
{
    QStringList guids;
    for (const KVRResultData& node : nodes)
        guids << node.guid;
    return guids;
}

// Field names in order, for forms where the set and sequence of fields matter more than the
// values.
QStringList Keys(const Form& form)
{
    QStringList keys;
    for (const auto& pair : form)
        keys << pair.first;
    return keys;
}

// GoogleTest builds a new fixture for each test, so accounts, scripts, recorded requests and the
// tool's login do not carry over. The settings are the exception, being static, which is why
// TearDown reloads them.
class CloudServiceTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PointSettingsAt(cloud.BaseUrl(), 5000);
        account.account = "13800000000";
        // The space, '&' and '=' would split or alter the form if the password were sent
        // unescaped.
        account.password = "p@ss word&=1";
        account.userId = "1001";
        account.name = QString::fromUtf8("张三");
        account.phone = "13800000000";
        // The guid of the account's node in the drive, used below as the parent of the root
        // folder. It is separate from account.userId, which the account service hands out.
        user = cloud.AddAccount(account);
    }
    void TearDown() override { KVROnlineSettings::Reload(); }

    bool Login(KVRCloudServiceTool& client) { return client.LoginLegacy(account.account, account.password); }
    // Gives an empty form when the action was never requested, so a comparison fails with a
    // readable message instead of calling last() on an empty list.
    Form LastForm(const QString& action) const
    {
        const QList<HttpRequest> requests = cloud.RequestsOf(action);
        return requests.isEmpty() ? Form() : FakeCloud::DecodeForm(requests.last().body);
    }
    QByteArray LastBody(const QString& action) const
    {
        const QList<HttpRequest> requests = cloud.RequestsOf(action);
        return requests.isEmpty() ? QByteArray("<none>") : requests.last().body;
    }
    // The user's root folder with a plot folder below it; returns the plot folder.
    QString PlotFolder()
    {
        const QString root = cloud.AddNode(user, "KVRRoot", KVRCloudLayerFolder);
        return cloud.AddNode(root, "KVRPlot", KVRCloudPlotFolder);
    }

    // Declared before the tool, so it is destroyed after it and the server outlives the client
    // that talks to it.
    FakeCloud cloud;
    FakeCloudAccount account;
    QString user;
    KVRCloudServiceTool tool;
};

} // namespace

// Success needs a resultCode whose value is the whole number 1, given as a number or as numeric
// text: "01" and 1.0 pass, while 1.5, true, null, a missing code and an array at the top level
// fail. A success without "datas" empties the list, and a failure leaves it as it was.
TEST_F(CloudServiceTool, ResultCodeDecidesSuccess)
{
    ASSERT_TRUE(Login(tool));
    const struct
    {
        const char* body;
        bool success;
        // The guids expected after the call; "old" means the seeded entry was not touched.
        QStringList guids;
    } cases[] = {
        {R"({"resultCode":1,"datas":[{"guid":"g"}]})", true, {"g"}},
        {R"({"resultCode":"1","datas":[{"guid":"g"}]})", true, {"g"}},
        {R"({"resultCode":"01","datas":[{"guid":"g"}]})", true, {"g"}},
        {R"({"resultCode":1.0,"datas":[{"guid":"g"}]})", true, {"g"}},
        {R"({"resultCode":1})", true, {}},
        {R"({"resultCode":"ok","datas":[{"guid":"g"}]})", false, {"old"}},
        {R"({"datas":[{"guid":"g"}]})", false, {"old"}},
        {R"({"resultCode":null,"datas":[{"guid":"g"}]})", false, {"old"}},
        {R"({"resultCode":1.5,"datas":[{"guid":"g"}]})", false, {"old"}},
        {R"({"resultCode":true,"datas":[{"guid":"g"}]})", false, {"old"}},
        {R"([{"resultCode":1,"datas":[{"guid":"g"}]}])", false, {"old"}},
        {"<html><body>resultCode 1</body></html>", false, {"old"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        cloud.SetScript(kChildren, FakeCloudScript::Body(c.body));
        // One seeded entry lets the check tell apart a list that was replaced, emptied or left
        // alone.
        QList<KVRResultData> nodes{KVRResultData()};
        nodes[0].guid = "old";
        EXPECT_EQ(tool.GetChildNode("f", nodes), c.success);
        EXPECT_EQ(Guids(nodes), c.guids);
    }
}

TEST_F(CloudServiceTool, FormBodies)
{
    ASSERT_TRUE(Login(tool));
    const QString plots = PlotFolder();

    // The two id lists are joined differently: deleting a and b sends "a,b," with a trailing
    // comma, moving them sends "a,b" without one.
    tool.DeleteNode({"a", "b"});
    EXPECT_EQ(LastForm("kvrcloud/removeNode.action"), (Form{{"nodeIdStr", "a,b,"}}));
    tool.MoveNode({"a", "b"}, plots);
    EXPECT_EQ(LastForm("kvrcloud/moveNode.action"), (Form{{"nodeIdStr", "a,b"}, {"newParentGuid", plots}}));
    // An empty list is still sent, and the value is then empty, without the trailing comma.
    tool.DeleteNode({});
    EXPECT_EQ(LastBody("kvrcloud/removeNode.action"), QByteArray("nodeIdStr="));
    tool.MoveNode({}, plots);
    EXPECT_EQ(LastForm("kvrcloud/moveNode.action"), (Form{{"nodeIdStr", ""}, {"newParentGuid", plots}}));

    // The kind picks both the folder name and the type. Layer folder and layer file share type "1"
    // and differ by name alone, so both columns are needed.
    const struct
    {
        KVRCloudNodeType kind;
        const char* name;
        const char* type;
    } folders[] = {
        {KVRCloudLayerFolder, "KVRRoot", "1"},
        {KVRCloudLayerFile, "KVRLayer", "1"},
        {KVRCloudPlotFolder, "KVRPlot", "3"},
    };
    for (const auto& f : folders) {
        SCOPED_TRACE(f.name);
        QString guid;
        EXPECT_TRUE(tool.CreateFolder(plots, guid, f.kind));
        EXPECT_EQ(LastForm("kvrcloud/newFolder.action"), (Form{{"folderstructure.parentGuid", plots},
                                                               {"folderstructure.nodeName", f.name},
                                                               {"folderstructure.nodeType", f.type}}));
        // Looking the node up by the returned guid shows that the guid belongs to the folder just
        // created.
        EXPECT_EQ(cloud.Node(guid).name, f.name);
    }
    QString unchanged = "keep";
    // Kind 7 is not in the table above. A request still goes out, but with an empty body; the call
    // fails and the caller's guid stays as it was.
    EXPECT_FALSE(tool.CreateFolder(plots, unchanged, KVRCloudNodeType(7)));
    EXPECT_EQ(LastBody("kvrcloud/newFolder.action"), QByteArray());
    EXPECT_EQ(unchanged, "keep");

    QList<KVRResultData> nodes;
    // An empty password leaves the sharePassword field out altogether instead of sending it empty.
    tool.GetSharedChildNode("f", nodes, "code", "");
    EXPECT_EQ(LastForm(kChildren), (Form{{"nodeGuid", "f"}, {"shareCode", "code"}}));
    tool.GetSharedChildNode("f", nodes, "code", "pw");
    EXPECT_EQ(LastForm(kChildren), (Form{{"nodeGuid", "f"}, {"shareCode", "code"}, {"sharePassword", "pw"}}));

    // The name mixes form separators, '+', '%', a space and non-ASCII text. The raw body is
    // compared because decoding would hide how it was escaped: the space has to be %20 and the
    // Chinese characters their percent-encoded UTF-8 bytes.
    const QString name = QString::fromUtf8("x&y=z+1% 北京");
    EXPECT_TRUE(tool.RenameNode(plots, name));
    EXPECT_EQ(LastBody("kvrcloud/updateNodeName.action"),
              "nodeGuid=" + plots.toUtf8() + "&nodeName=x%26y%3Dz%2B1%25%20%E5%8C%97%E4%BA%AC");
    EXPECT_EQ(cloud.Node(plots).name, name);

    // Covers all requests of this test, the login included.
    for (const HttpRequest& request : cloud.Server().Requests()) {
        SCOPED_TRACE(request.target.constData());
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
    }
}

// The legacy login answers in plain text, and the session cookie it sets is what later drive calls
// depend on. The cookie belongs to one tool object, so a second tool is still refused.
TEST_F(CloudServiceTool, LegacyLoginGivesTheToolTheCookie)
{
    // "SUCCESS#x" passes, so letter case and the text after '#' do not matter; "fail#success"
    // fails, so the word has to come first.
    const struct
    {
        const char* body;
        bool success;
    } answers[] = {{"success", true}, {"SUCCESS#x", true}, {"fail#success", false}, {"", false}};
    for (const auto& a : answers) {
        SCOPED_TRACE(a.body);
        cloud.SetScript(FakeCloud::kLogin, FakeCloudScript::Body(a.body));
        // A new client for each answer keeps the scripted logins away from the fixture's tool.
        KVRCloudServiceTool client;
        EXPECT_EQ(Login(client), a.success);
    }
    // Hands the login back to the fake's own account check. With the last script left in place,
    // the empty answer would make the real login below fail.
    cloud.ClearScript(FakeCloud::kLogin);

    // Has to exist before the failed and the successful login, since the checks at the end look
    // for the password and the session value in everything logged from here on.
    QtMessageRecorder recorder;
    EXPECT_FALSE(tool.LoginLegacy(account.account, "wrong"));
    ASSERT_TRUE(Login(tool));
    EXPECT_EQ(LastForm(FakeCloud::kLogin), (Form{{"username", account.account}, {"password", account.password}}));
    const QString root = cloud.AddNode(user, "KVRRoot", KVRCloudLayerFolder);
    QList<KVRResultData> nodes;
    EXPECT_TRUE(tool.GetChildNode(user, nodes));
    EXPECT_EQ(Guids(nodes), QStringList{root});
    const QByteArray cookie = cloud.RequestsOf(kChildren).last().Header("Cookie");
    EXPECT_TRUE(cookie.startsWith("KVRSESSION=")) << cookie.constData();

    // Another tool has no login.
    KVRCloudServiceTool other;
    // Emptied first, so that an entry written by the refused call would be seen.
    nodes.clear();
    EXPECT_FALSE(other.GetChildNode(user, nodes));
    EXPECT_TRUE(nodes.isEmpty());
    KVRServicesReturnedData record;
    EXPECT_FALSE(other.GetStorageInfo(record));
    // A refused call still passes on the server's result code in the record, so the caller can
    // tell a missing login from other failures.
    EXPECT_EQ(record.resultCode, QString::number(FakeCloud::kNotLoggedIn));
    EXPECT_TRUE(cloud.RequestsOf("userattribute/getStorageinfo.action").last().Header("Cookie").isEmpty());

    EXPECT_EQ(recorder.CountContaining(account.password), 0) << recorder.Text().toStdString();
    // Takes the part after the first '=', so the search is for the session value and not for the
    // cookie's name: "KVRSESSION=abc" would give "abc".
    EXPECT_EQ(recorder.CountContaining(QString::fromLatin1(cookie.mid(cookie.indexOf('=') + 1))), 0);
}

// These calls use JSON with a "code" field and carry a token instead of the session cookie, so no
// legacy login is needed here. The token goes in the query for GetLoginUserID and in a header for
// GetUserInfoEx.
TEST_F(CloudServiceTool, AccountService)
{
    QtMessageRecorder recorder;

    // Login: form, user agent, raw body.
    QByteArray answer = "old";
    ASSERT_TRUE(tool.AccountLogin(account.account, account.password, answer));
    const HttpRequest login = cloud.RequestsOf(FakeCloud::kApiLogin).last();
    EXPECT_EQ(login.Header("User-Agent"), "kvr_client");
    EXPECT_EQ(login.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(login.body, "account=13800000000&password=p%40ss%20word%26%3D1");
    // AccountLogin returns the body as it came, so the token has to be dug out of data.token here.
    // A missing level gives an empty string, which the next check catches.
    const QString token = QJsonDocument::fromJson(answer).object().value("data").toObject().value("token").toString();
    ASSERT_FALSE(token.isEmpty()) << answer.constData();

    // AccountLogin goes by the HTTP status and does not read the body: status 500 fails even with
    // code 0 and leaves the answer alone, while the text "anything" under a good status succeeds
    // and is passed on.
    cloud.SetScript(FakeCloud::kApiLogin, FakeCloudScript::Status(500, R"({"code":0})"));
    answer = "old";
    EXPECT_FALSE(tool.AccountLogin(account.account, account.password, answer));
    EXPECT_EQ(answer, "old");
    cloud.SetScript(FakeCloud::kApiLogin, FakeCloudScript::Body("anything"));
    EXPECT_TRUE(tool.AccountLogin(account.account, account.password, answer));
    EXPECT_EQ(answer, "anything");

    // User id: the token travels as the query value.
    QString userId;
    EXPECT_TRUE(tool.GetLoginUserID(token, userId));
    EXPECT_EQ(userId, account.userId);
    const HttpRequest idRequest = cloud.RequestsOf(FakeCloud::kApiUserId).last();
    EXPECT_EQ(idRequest.method, "GET");
    EXPECT_EQ(idRequest.Header("Content-Type"), "application/json");
    EXPECT_EQ(idRequest.target, "/" + QByteArray(FakeCloud::kApiUserId) + "?token=" + token.toUtf8());
    // The token is made up, so the result is ignored and just the target matters. Unescaped, the
    // '&' would end the value early and the '+' could be read as a space.
    tool.GetLoginUserID("a+b/c=d&e", userId);
    EXPECT_EQ(cloud.RequestsOf(FakeCloud::kApiUserId).last().target,
              "/" + QByteArray(FakeCloud::kApiUserId) + "?token=a%2Bb%2Fc%3Dd%26e");

    // Here "code" has to be the number 0, as the text "0" fails, unlike resultCode in the drive
    // calls. Valid JSON without a code, such as [1,2], counts as success, so a true result does
    // not mean that userId was written.
    const struct
    {
        const char* body;
        bool success;
        const char* userId; // starts as "old"
    } ids[] = {
        {R"({"code":0,"data":"42"})", true, "42"},
        {R"({"code":0})", true, "old"},
        {R"({"code":"0","data":"42"})", false, "old"},
        {"[1,2]", true, "old"},
        {"not json", false, "old"},
    };
    for (const auto& c : ids) {
        SCOPED_TRACE(c.body);
        cloud.SetScript(FakeCloud::kApiUserId, FakeCloudScript::Body(c.body));
        // Reset for each row, because the first one writes "42".
        userId = "old";
        EXPECT_EQ(tool.GetLoginUserID(token, userId), c.success);
        EXPECT_EQ(userId, c.userId);
    }

    // Profile: the token travels as the raw header "token".
    KVRServicesReturnedData record;
    EXPECT_TRUE(tool.GetUserInfoEx(token, record));
    // Here the name holds the account's login name; GetUserInfo, tested in DriveOperations, puts
    // the display name in the same field.
    EXPECT_EQ(record.user.name, account.account);
    EXPECT_EQ(record.user.phone, account.phone);
    const HttpRequest infoRequest = cloud.RequestsOf(FakeCloud::kApiUserInfo).last();
    EXPECT_EQ(infoRequest.Header("token"), token.toUtf8());
    EXPECT_EQ(infoRequest.Header("Content-Type"), "application/json");
    EXPECT_EQ(infoRequest.target, "/" + QByteArray(FakeCloud::kApiUserInfo));

    // The province replaces the address and the city is appended to what is there. Starting from
    // "X", A and B give "A" and then "AB"; B alone gives "XB", so a reused record keeps its old
    // text in front.
    const struct
    {
        const char* body;
        bool success;
        const char* address; // starts as "X"
    } infos[] = {
        {R"({"code":0,"data":{"provinceName":"A","cityName":"B"}})", true, "AB"},
        {R"({"code":0,"data":{"cityName":"B"}})", true, "XB"},
        {R"({"code":401})", false, "X"},
    };
    for (const auto& c : infos) {
        SCOPED_TRACE(c.body);
        cloud.SetScript(FakeCloud::kApiUserInfo, FakeCloudScript::Body(c.body));
        KVRServicesReturnedData held;
        held.user.address = "X";
        EXPECT_EQ(tool.GetUserInfoEx(token, held), c.success);
        EXPECT_EQ(held.user.address, c.address);
    }

    // An answer that echoes the token is logged without it.
    const int logged = recorder.CountContaining("GetLoginUserID");
    cloud.SetScript(FakeCloud::kApiUserId, FakeCloudScript::Body(QStringLiteral(R"({"code":7,"token":"%1"})").arg(token).toUtf8()));
    EXPECT_FALSE(tool.GetLoginUserID(token, userId));
    EXPECT_EQ(recorder.CountContaining("GetLoginUserID"), logged + 1) << recorder.Text().toStdString();

    EXPECT_EQ(recorder.CountContaining(token), 0) << recorder.Text().toStdString();
    EXPECT_EQ(recorder.CountContaining(account.password), 0);
}

// Some calls return a code besides the bool. The code can be written when the call fails, and a
// true result can still carry a code that the caller has to act on.
TEST_F(CloudServiceTool, CodesHandedOut)
{
    ASSERT_TRUE(Login(tool));
    const char* storage = "kvrcloud/checkUserStorage.action";
    // 0 and 9999 make the call fail but still reach the caller; 1 and 2 both count as success.
    const struct
    {
        const char* body;
        bool success;
        int code;
    } checks[] = {
        {R"({"resultCode":0})", false, 0},
        {R"({"resultCode":9999})", false, 9999},
        {R"({"resultCode":2})", true, 2},
        {R"({"resultCode":1})", true, 1},
    };
    for (const auto& c : checks) {
        SCOPED_TRACE(c.body);
        cloud.SetScript(storage, FakeCloudScript::Body(c.body));
        int code = -1;
        // 5 * 4294967296 = 21474836480 does not fit in 32 bits, so a size narrowed on the way
        // would change the form value checked below. The cast has to come before the shift for the
        // same reason.
        EXPECT_EQ(tool.CheckUserStorage(qint64(5) << 32, code), c.success);
        EXPECT_EQ(code, c.code);
    }
    EXPECT_EQ(LastForm(storage), (Form{{"filesize", "21474836480"}}));
    cloud.ClearScript(storage);
    int code = -1;
    // A size equal to the total space still fits and gives 1; one byte more gives 2. Both calls
    // return true, so the code is what tells them apart.
    EXPECT_TRUE(tool.CheckUserStorage(account.totalSpace, code));
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(tool.CheckUserStorage(account.totalSpace + 1, code));
    EXPECT_EQ(code, 2);

    const char* content = "kvrcloud/getShareContent.action";
    QList<KVRResultData> nodes{KVRResultData()};
    nodes[0].guid = "old";
    // A success with no entries is handed out as code 5, not 1, while a 6 from the server passes
    // through unchanged. The caller's list keeps its entry in both cases.
    cloud.SetScript(content, FakeCloudScript::Body(R"({"resultCode":1,"datas":[]})"));
    EXPECT_TRUE(tool.GetSharedContent("c", nodes, code));
    EXPECT_EQ(code, 5);
    EXPECT_EQ(Guids(nodes), QStringList{"old"});
    cloud.SetScript(content, FakeCloudScript::Body(R"({"resultCode":6,"datas":[]})"));
    EXPECT_TRUE(tool.GetSharedContent("c", nodes, code));
    EXPECT_EQ(code, 6);
    EXPECT_EQ(Guids(nodes), QStringList{"old"});

    // A server error is no answer: nothing is handed out.
    QtMessageRecorder recorder;
    // The bodies claim success on purpose, so it is the HTTP status that has to make the calls
    // fail.
    for (const char* action : {storage, content, "kvrcloud/addShareData.action"})
        cloud.SetScript(action, FakeCloudScript::Status(500, R"({"resultCode":1})"));
    code = -1;
    EXPECT_FALSE(tool.CheckUserStorage(1, code));
    EXPECT_FALSE(tool.GetSharedContent("c", nodes, code));
    EXPECT_FALSE(tool.AddShareData({"a"}, "p", code));
    EXPECT_EQ(code, -1);
    // One message for each of the three failed calls.
    EXPECT_EQ(recorder.CountContaining(QString::fromUtf8("网络请求错误：")), 3) << recorder.Text().toStdString();

    // Success without a root node empties the output, so callers have to check for an empty guid
    // as well as the return value.
    cloud.SetScript("kvrcloud/queryRootNode.action", FakeCloudScript::Body(R"({"resultCode":1})"));
    QString root = "old";
    EXPECT_TRUE(tool.GetRootNode(root));
    EXPECT_TRUE(root.isEmpty());

    KVRServicesReturnedData shares;
    // The caller gives just the page index; the page size of 9 comes from the tool.
    EXPECT_TRUE(tool.GetMySharing(2, shares));
    EXPECT_EQ(LastBody("kvrcloud/queryMyShare.action"), "pageIndex=2&count=9");
}

// The answer to this action is image data, not JSON, so there is no result code to judge it by. A
// failed request must not replace the caller's pixmap.
TEST_F(CloudServiceTool, QrCodeIsAnImage)
{
    ASSERT_TRUE(Login(tool));
    QPixmap pixmap;
    EXPECT_TRUE(tool.CreateQrCode("share-1", pixmap));
    EXPECT_FALSE(pixmap.isNull());
    EXPECT_EQ(pixmap.size(), QSize(1000, 1000));
    EXPECT_EQ(LastForm("kvrcloud/createQrCode.action"), (Form{{"content", "share-1"}, {"qrCodeSize", "1000"}}));

    cloud.SetScript("kvrcloud/createQrCode.action", FakeCloudScript::Status(500, "<html><body>error</body></html>"));
    // A size that differs from the real 1000 x 1000 image, so a replaced pixmap would be noticed.
    QPixmap kept(3, 3);
    EXPECT_FALSE(tool.CreateQrCode("share-1", kept));
    EXPECT_EQ(kept.size(), QSize(3, 3));
}

// Walks through one drive in order, on the fake's own behaviour instead of scripted answers. Each
// step builds on the tree left by the one before: user, root, layers, folder, sub.
TEST_F(CloudServiceTool, DriveOperations)
{
    ASSERT_TRUE(Login(tool));

    QString root;
    ASSERT_TRUE(tool.CreateFolder(user, root, KVRCloudLayerFolder));
    QString found;
    ASSERT_TRUE(tool.GetRootNode(found));
    EXPECT_EQ(found, root);
    QString layers;
    ASSERT_TRUE(tool.CreateFolder(root, layers, KVRCloudLayerFile));

    // Unlike CreateFolder, NewFolder takes the name and type from the caller's record and writes
    // the new guid back into it.
    KVRResultData folder;
    folder.nodeName = QString::fromUtf8("道路");
    folder.nodeType = KVRCloudLayerFolder;
    ASSERT_TRUE(tool.NewFolder(layers, folder));
    EXPECT_EQ(cloud.Node(folder.guid).parentGuid, layers);
    // The copy starts out with the guid of its future parent, which NewFolder has to overwrite for
    // the path check below to hold.
    KVRResultData sub = folder;
    sub.nodeName = QString::fromUtf8("国道");
    ASSERT_TRUE(tool.NewFolder(folder.guid, sub));

    QList<KVRResultData> nodes;
    ASSERT_TRUE(tool.GetChildNode(layers, nodes));
    ASSERT_EQ(nodes.size(), 1);
    EXPECT_EQ(nodes[0].guid, folder.guid);
    EXPECT_EQ(nodes[0].nodeName, folder.nodeName);
    EXPECT_EQ(nodes[0].nodeType, 1);
    EXPECT_EQ(nodes[0].parentGuid, layers);
    // Counts the subfolder just added, and arrives as text.
    EXPECT_EQ(nodes[0].childFolderCount, "1");

    KVRServicesReturnedData path;
    ASSERT_TRUE(tool.GetAllParentName(sub.guid, path));
    // The path starts with the node itself and climbs to the root.
    EXPECT_EQ(Guids(path.nodes), (QStringList{sub.guid, folder.guid, layers, root}));

    KVRCloudSearchParam search;
    search.parentGuid = root;
    // Matches part of a name at some depth below the parent: it finds the second folder two levels
    // under layers, but not the first, whose name lacks the character.
    search.nodeName = QString::fromUtf8("国");
    search.pageIndex = "1";
    search.count = "10000";
    search.nodeType = "1";
    KVRServicesReturnedData hits;
    ASSERT_TRUE(tool.QueryChildLikeNodeName(search, hits));
    EXPECT_EQ(Guids(hits.nodes), QStringList{sub.guid});
    EXPECT_EQ(Keys(LastForm("kvrcloud/queryChiledLikeNodeName.action")),
              (QStringList{"nodeGuid", "nodeName", "pageIndex", "count", "nodeType"}));

    ASSERT_TRUE(tool.MoveNode({sub.guid}, layers));
    EXPECT_EQ(cloud.Node(sub.guid).parentGuid, layers);
    // Moving layers into its own child would cut the branch off in a loop, so the move is refused.
    EXPECT_FALSE(tool.MoveNode({layers}, sub.guid));
    ASSERT_TRUE(tool.RenameNode(sub.guid, "G1"));
    EXPECT_EQ(cloud.Node(sub.guid).name, "G1");
    // The earlier move made sub a direct child of layers, so both ids have to be removed for
    // layers to end up empty.
    ASSERT_TRUE(tool.DeleteNode({sub.guid, folder.guid}));
    EXPECT_TRUE(cloud.Children(layers).isEmpty());

    KVRServicesReturnedData storage;
    ASSERT_TRUE(tool.GetStorageInfo(storage));
    EXPECT_EQ(storage.storage.totalSpace, QString::number(account.totalSpace));
    EXPECT_EQ(storage.storage.usedSpace, "0");
    KVRServicesReturnedData info;
    ASSERT_TRUE(tool.GetUserInfo(info));
    EXPECT_EQ(info.user.guid, user);
    EXPECT_EQ(info.user.name, account.name);
    EXPECT_EQ(info.user.userName, account.account);
}

// Follows a share from its owner to a second account and back to its cancellation. Two tools are
// used because each holds its own login, and both have to stay logged in side by side.
TEST_F(CloudServiceTool, Shares)
{
    ASSERT_TRUE(Login(tool));
    const QString plots = PlotFolder();
    const QString a = cloud.AddNode(plots, "a", KVRCloudPlot);
    const QString b = cloud.AddNode(plots, "b", KVRCloudPlot);

    KVRShareInfo share;
    share.shareLength = "7";
    share.shareType = "1";
    share.shareObjectType = "1";
    // The new share code is written into the record passed in. The id list ends with a comma here,
    // as in DeleteNode, while AddShareData below sends its list without one.
    ASSERT_TRUE(tool.ShareNode(share, {a, b}));
    EXPECT_FALSE(share.shareCode.isEmpty());
    EXPECT_EQ(LastForm("kvrcloud/shareNode.action"),
              (Form{{"nodeIdStr", a + "," + b + ","}, {"sharelength", "7"}, {"shareType", "1"}, {"shareObjectType", "1"}}));

    // Another user imports the share.
    FakeCloudAccount second;
    second.account = "reader";
    second.password = "pw";
    const QString secondUser = cloud.AddAccount(second);
    const QString secondRoot = cloud.AddNode(secondUser, "KVRRoot", KVRCloudLayerFolder);
    KVRCloudServiceTool reader;
    ASSERT_TRUE(reader.LoginLegacy("reader", "pw"));
    QList<KVRResultData> content;
    int code = 0;
    ASSERT_TRUE(reader.GetSharedContent(share.shareCode, content, code));
    EXPECT_EQ(code, 1);
    EXPECT_EQ(Guids(content), (QStringList{a, b}));
    ASSERT_TRUE(reader.AddShareData({a, b}, secondRoot, code));
    EXPECT_EQ(code, 1);
    EXPECT_EQ(LastForm("kvrcloud/addShareData.action"), (Form{{"nodeIdStr", a + "," + b}, {"parentGuid", secondRoot}}));
    EXPECT_EQ(cloud.Children(secondRoot).size(), 2);
    // An unknown share is a successful call with code 5, and the list still holds the entries of
    // the previous share. Callers have to look at the code before using the list.
    EXPECT_TRUE(reader.GetSharedContent("no-such-share", content, code));
    EXPECT_EQ(code, 5);
    EXPECT_EQ(Guids(content), (QStringList{a, b}));

    KVRServicesReturnedData mine;
    ASSERT_TRUE(tool.GetMySharing(1, mine));
    EXPECT_EQ(mine.count, "1");
    ASSERT_EQ(mine.shares.size(), 1);
    EXPECT_EQ(mine.shares[0].shareCode, share.shareCode);
    EXPECT_EQ(mine.shares[0].shareObjectType, "1");
    EXPECT_EQ(Guids(mine.shares[0].shareContent), (QStringList{a, b}));

    ASSERT_TRUE(tool.CancelShare(share.shareCode));
    EXPECT_TRUE(cloud.ShareCodes(user).isEmpty());
    // The first cancellation removed the share, so a second one has nothing to cancel and fails.
    EXPECT_FALSE(tool.CancelShare(share.shareCode));
}

// Uploads one plot of each geometry, reads it back as a child node, rebuilds the map feature from
// that node and compares it with the input. A loss in writing the text, sending it or parsing it
// would show up here.
TEST_F(CloudServiceTool, PlotRoundTrip)
{
    ASSERT_TRUE(Login(tool));
    const QString plots = PlotFolder();
    // Two colours that differ in hue and alpha, so mixing up fill and outline cannot go unnoticed.
    const EKC::EKColor3 red(1, 0, 0, 1);
    const EKC::EKColor3 blue(0, 0, 1, 0.5f);

    struct Case
    {
        int featureType;
        std::vector<EKC::EKPoint3d> points;
        int geometryType;
    };
    // The feature type picks the geometry: 0 is a marker, 1 a polyline and 2 a polygon. The
    // polyline has varying heights so that z is tested as well.
    const Case cases[] = {
        {0, {{116.3, 39.9, 0}}, EKC::EKGeometry::GEO_MARKER},
        {1, {{116.3, 39.9, 0}, {116.4, 39.95, 12.5}, {116.5, 40.0, 3}}, EKC::EKGeometry::GEO_POLYLINE},
        {2, {{116.3, 39.9, 0}, {116.4, 39.9, 0}, {116.4, 40.0, 0}}, EKC::EKGeometry::GEO_POLYGON},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.featureType);
        KVRCloudPlotData plot;
        plot.featureName = QStringLiteral("plot %1").arg(c.featureType);
        plot.featureType = c.featureType;
        plot.points = KVRCloudPlotData::PointsText(c.points.data(), int(c.points.size()));
        plot.fillColor = KVRCloudPlotData::ColorText(red);
        plot.outColor = KVRCloudPlotData::ColorText(blue);
        plot.lineWidth = 2.5f;
        plot.lineType = 1;
        plot.altitudeMode = 1;
        QString result;
        ASSERT_TRUE(tool.UploadCloudData(plots, KVRCloudPlot, plot, result));
        EXPECT_EQ(result, "1");

        const Form form = LastForm("kvrcloud/uploadCloudData.action");
        EXPECT_EQ(Keys(form), (QStringList{"folderstructure.parentGuid", "folderstructure.nodeName", "folderstructure.nodeType",
                                           "clouddata.stateid", "clouddata.featureName", "clouddata.featureText",
                                           "clouddata.points", "clouddata.remark", "clouddata.iconurl",
                                           "clouddata.featuretype", "clouddata.altitudemode", "clouddata.iconscale",
                                           "clouddata.textscale", "clouddata.fillcolor", "clouddata.outcolor",
                                           "clouddata.font", "clouddata.fontsize", "clouddata.linewidth",
                                           "clouddata.linetype"}));
        // Positions in the key list above: 2 is the node type, 6 the points and 13 the fill
        // colour. The colour text puts alpha first, so opaque red is #ffff0000.
        EXPECT_EQ(form[2].second, "4");
        EXPECT_EQ(form[13].second, "#ffff0000");
        if (c.featureType == 0) {
            // Coordinates are written with ten decimals, comma separated, in the order x, y, z.
            EXPECT_EQ(form[6].second, "116.3000000000,39.9000000000,0.0000000000");
        }

        QList<KVRResultData> nodes;
        ASSERT_TRUE(tool.GetChildNode(plots, nodes));
        ASSERT_FALSE(nodes.isEmpty());
        // The three plots pile up in one folder, so the one just uploaded is the last child.
        const KVRResultData& node = nodes.last();
        EXPECT_EQ(node.nodeType, KVRCloudPlot);
        EKC::EKFeatureArray features;
        AppendPlotFeature(node, node.featureType.toInt(), features);
        ASSERT_EQ(features.GetSize(), 1);
        const EKC::EKGeometry* geometry = features[0]->GetGeometry();
        ASSERT_NE(geometry, nullptr);
        EXPECT_EQ(geometry->GetType(), c.geometryType);
        EXPECT_EQ(geometry->GetAltitudeMode(), 1);
        EXPECT_STREQ(geometry->GetName().Cstr(), plot.featureName.toUtf8().constData());

        std::vector<EKC::EKPoint3d> vertices;
        EKC::EKColor3 colour;
        // A marker has one position and no parts, and takes its colour from the text style, so it
        // is read separately from the line and the polygon.
        if (const auto* marker = dynamic_cast<const EKC::EKGeoMarker*>(geometry)) {
            vertices.push_back(marker->GetPosition());
            colour = static_cast<const EKC::EKMarkerStyle3D*>(marker->GetStyle())->GetTextStyle()->GetForeColor();
        } else {
            const auto* parts = static_cast<const EKC::EKGeoPartsGeometry*>(geometry);
            // Copies the vertices of the first part; the plots uploaded here have one part.
            vertices.assign(parts->GetPoints(0), parts->GetPoints(0) + parts->GetSubPntCount(0));
            if (c.featureType == 2) {
                ASSERT_EQ(vertices.size(), c.points.size() + 1); // the ring is stored closed
                // Drops the repeated closing vertex: three points come back as four, and the loop
                // below compares the three that were sent.
                vertices.pop_back();
                colour = static_cast<const EKC::EKSimplePolygonStyle3D*>(geometry->GetStyle())->GetFillColor();
            } else {
                colour = static_cast<const EKC::EKSimpleLineStyle3D*>(geometry->GetStyle())->GetLineColor();
            }
        }
        ASSERT_EQ(vertices.size(), c.points.size());
        for (size_t i = 0; i < vertices.size(); ++i) {
            EXPECT_DOUBLE_EQ(vertices[i].x, c.points[i].x);
            EXPECT_DOUBLE_EQ(vertices[i].y, c.points[i].y);
            EXPECT_DOUBLE_EQ(vertices[i].z, c.points[i].z);
        }
        // The line takes the outline colour, the marker and the polygon the fill colour. Comparing
        // as text puts both sides through the same rounding, since an alpha of 0.5 has no exact
        // two-digit hex value.
        EXPECT_EQ(KVRCloudPlotData::ColorText(colour), KVRCloudPlotData::ColorText(c.featureType == 1 ? blue : red));
        // Has to come after the last use of geometry, which points into a feature held by this
        // array.
        EKC::ReleaseFeatures(features);
    }
}

// Runs the tool's calls against a server that holds back its answer, and checks that each call
// gives up in time, returns false and writes nothing. The outputs are shared between the calls and
// checked once at the end, so a write by one of them is enough to fail the test.
TEST(CloudServiceToolWithoutServer, NoAnswerLeavesEveryOutput)
{
    TestSupport::LoopbackHttpServer server;
    TestSupport::HttpRouteOptions never;
    // Ten minutes against a request limit of 200 ms, so the timeout always comes first. The body
    // would count as a success if it were read, which makes a call that ignores the timeout
    // visible.
    never.delayMs = 600000;
    server.AddRoute("", "/", TestSupport::HttpResponse{200, {}, R"({"resultCode":1,"datas":[{"guid":"g"}]})"}, never);
    PointSettingsAt(server.BaseUrl(), 200);

    // Every output any call could write, each holding "kept" (or 77).
    const QString kept = "kept";
    QString text = kept;
    QList<KVRResultData> nodes{KVRResultData()};
    nodes[0].guid = kept;
    KVRResultData folder;
    folder.guid = kept;
    KVRShareInfo share;
    share.shareCode = kept;
    int code = 77;
    QPixmap pixmap(7, 7);
    QByteArray answer = "kept";
    KVRServicesReturnedData record;
    record.resultCode = kept;
    record.user.address = kept;
    const KVRCloudPlotData plot;

    KVRCloudServiceTool tool;
    // The lambdas capture by reference, so they work on the variables above and those must outlive
    // this list. A new call on the tool belongs here, together with a seeded output if it has one.
    const std::vector<std::pair<const char*, std::function<bool()>>> calls{
        {"GetRootNode", [&] { return tool.GetRootNode(text); }},
        {"GetChildNode", [&] { return tool.GetChildNode("f", nodes); }},
        {"GetSharedChildNode", [&] { return tool.GetSharedChildNode("f", nodes, "c", "p"); }},
        {"CreateFolder", [&] { return tool.CreateFolder("p", text, KVRCloudPlotFolder); }},
        {"NewFolder", [&] { return tool.NewFolder("p", folder); }},
        {"DeleteNode", [&] { return tool.DeleteNode({"a"}); }},
        {"RenameNode", [&] { return tool.RenameNode("a", "b"); }},
        {"MoveNode", [&] { return tool.MoveNode({"a"}, "p"); }},
        {"GetAllParentName", [&] { return tool.GetAllParentName("a", record); }},
        {"QueryChildLikeNodeName", [&] { return tool.QueryChildLikeNodeName(KVRCloudSearchParam(), record); }},
        {"CheckUserStorage", [&] { return tool.CheckUserStorage(1, code); }},
        {"GetStorageInfo", [&] { return tool.GetStorageInfo(record); }},
        {"GetUserInfo", [&] { return tool.GetUserInfo(record); }},
        {"ShareNode", [&] { return tool.ShareNode(share, {"a"}); }},
        {"CreateQrCode", [&] { return tool.CreateQrCode("c", pixmap); }},
        {"GetSharedContent", [&] { return tool.GetSharedContent("c", nodes, code); }},
        {"AddShareData", [&] { return tool.AddShareData({"a"}, "p", code); }},
        {"GetMySharing", [&] { return tool.GetMySharing(1, record); }},
        {"CancelShare", [&] { return tool.CancelShare("c"); }},
        {"UploadCloudData", [&] { return tool.UploadCloudData("p", 4, plot, text); }},
        {"AccountLogin", [&] { return tool.AccountLogin("a", "p", answer); }},
        {"LoginLegacy", [&] { return tool.LoginLegacy("a", "p"); }},
        {"GetLoginUserID", [&] { return tool.GetLoginUserID("t", text); }},
        {"GetUserInfoEx", [&] { return tool.GetUserInfoEx("t", record); }},
    };
    QElapsedTimer clock;
    for (const auto& call : calls) {
        SCOPED_TRACE(call.first);
        clock.start();
        EXPECT_FALSE(call.second());
        // Fifteen times the limit leaves room for a slow machine but still catches a call that
        // ignores the timeout.
        EXPECT_LT(clock.elapsed(), 3000);
    }
    // As many requests as calls: none was turned down before sending, and none was repeated after
    // the timeout.
    EXPECT_EQ(server.RequestCount(), int(calls.size()));
    EXPECT_EQ(text, kept);
    EXPECT_EQ(Guids(nodes), QStringList{kept});
    EXPECT_EQ(folder.guid, kept);
    EXPECT_EQ(share.shareCode, kept);
    EXPECT_EQ(code, 77);
    EXPECT_EQ(pixmap.size(), QSize(7, 7));
    EXPECT_EQ(answer, "kept");
    EXPECT_EQ(record.resultCode, kept);
    EXPECT_EQ(record.user.address, kept);
    EXPECT_TRUE(record.nodes.isEmpty());
    EXPECT_TRUE(record.shares.isEmpty());
    // There is no fixture TearDown here, so the test settings have to be dropped by hand.
    KVROnlineSettings::Reload();
}

// With no base address, a call has to fail before it touches the network, leave its outputs alone
// and log one message without the password or token.
TEST(CloudServiceToolWithoutServer, EmptyBaseAddressFailsAtOnce)
{
    TestSupport::LoopbackHttpServer server;
    // Would satisfy both the drive calls and the account service, but no setting points to it. It
    // is there to show that no request arrives.
    server.AddRoute("", "/", TestSupport::HttpResponse{200, {}, R"({"resultCode":1,"code":0})"});
    KVROnlineSettings::SetValueForTest("Servers/WebServer", "");
    KVROnlineSettings::SetValueForTest("Servers/ServiceApi", "");

    KVRCloudServiceTool tool;
    QtMessageRecorder recorder;
    QElapsedTimer clock;
    clock.start();
    QString root = "kept";
    QByteArray answer = "kept";
    EXPECT_FALSE(tool.GetRootNode(root));
    EXPECT_FALSE(tool.LoginLegacy("a", "secret-password"));
    EXPECT_FALSE(tool.AccountLogin("a", "secret-password", answer));
    EXPECT_FALSE(tool.GetLoginUserID("secret-token", root));
    // Far below a network timeout, so a call that waited for one would fail this check.
    EXPECT_LT(clock.elapsed(), 100);
    EXPECT_EQ(root, "kept");
    EXPECT_EQ(answer, "kept");
    // No reply object is left behind, as no request was started.
    EXPECT_EQ(tool.CurrentReply(), nullptr);
    // One message for each of the four calls above.
    EXPECT_EQ(recorder.Count(), 4) << recorder.Text().toStdString();
    // The password and the token both contain "secret", so one search covers both.
    EXPECT_EQ(recorder.CountContaining("secret"), 0);
    EXPECT_EQ(server.RequestCount(), 0);
    KVROnlineSettings::Reload();
}
