/*
 * Plays the cloud's HTTP service inside a test, with its accounts, folder tree, shares and file
 * bytes held in memory. The constructor routes each listed action of the server member to
 * Dispatch, which first looks for a scripted answer, then gathers the form fields and the session
 * into a Call and runs the matching handler. Tests fill and read the same state from outside
 * through methods that take m_mutex. Dispatch holds that mutex while a handler runs, so handlers
 * and the helpers they use work on the state without locking. Delays are not made here but passed
 * to the server as route options, so changing one means adding the route again.
 */
#include "fakecloud.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QUrl>

#include <algorithm>

namespace TestSupport {

namespace {

// Ten minutes: a Never script is a delay long enough that a client gives up first.
const int kNeverMs = 600000;
const char* const kSessionCookie = "KVRSESSION";

HttpResponse Json(const QJsonObject& object)
{
    return HttpResponse{200, {{"Content-Type", "application/json;charset=UTF-8"}},
                        QJsonDocument(object).toJson(QJsonDocument::Compact)};
}

// Builds the answer shape of the session actions, where resultCode 1 is success. The code and
// message are inserted after the extra fields, so they win over fields of the same name. Without a
// message, code 1 gets the success text and other codes the failure text.
HttpResponse Result(int code, const QJsonObject& extra = QJsonObject(), const QString& message = QString())
{
    QJsonObject object = extra;
    object.insert(QStringLiteral("resultCode"), code);
    object.insert(QStringLiteral("resultMsg"), message.isEmpty() ? (code == 1 ? QStringLiteral("成功") : QStringLiteral("失败")) : message);
    return Json(object);
}

// The plus signs must become spaces before percent decoding, or an encoded plus would be lost too:
// "a%2Bb+c" gives "a+b c".
QString Decode(const QByteArray& part)
{
    QByteArray bytes = part;
    bytes.replace('+', ' ');
    return QUrl::fromPercentEncoding(bytes);
}

// Non-empty GUIDs of a comma list (trailing commas allowed).
QStringList GuidList(const QString& text)
{
    QStringList guids;
    // Order and duplicates are kept, so callers must cope with a GUID that comes twice; "a,,b,"
    // gives "a" and "b".
    for (const QString& guid : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        guids << guid;
    return guids;
}

// Takes the value of the first cookie with the session's name, or an empty string, which Dispatch
// then treats as no session. Other cookies may stand before it: "a=1; KVRSESSION=session-000007"
// gives "session-000007".
QString SessionOf(const HttpRequest& request)
{
    const QByteArray header = request.Header("Cookie");
    for (const QByteArray& pair : header.split(';')) {
        const QByteArray trimmed = pair.trimmed();
        const int equals = trimmed.indexOf('=');
        if (equals > 0 && trimmed.left(equals) == kSessionCookie)
            return QString::fromLatin1(trimmed.mid(equals + 1));
    }
    return QString();
}

// Draws a grid of 25 by 25 cells scaled to the asked size, which must be above zero because the
// cell lookup divides by it. In one run the same content gives the same picture.
QByteArray QrPng(const QString& content, int size)
{
    // Not a real QR code: a pattern of the content's hash, enough for a client that shows a picture.
    QImage image(size, size, QImage::Format_Grayscale8);
    const uint seed = qHash(content);
    const int cells = 25;
    for (int y = 0; y < size; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < size; ++x) {
            // Integer division maps pixels to cells: at size 100 a cell is 4 pixels wide, so x =
            // 50 falls in column 12. Cells are numbered row by row from 0 to 624.
            const int cell = (y * cells / size) * cells + x * cells / size;
            // The remainder keeps the shift below the width of the seed. The multiplier is odd, so
            // the lowest bit of the product is that of the cell number, and neighbouring cells
            // differ even where the seed bits are equal.
            line[x] = ((seed >> (cell % 31)) ^ uint(cell * 2654435761u)) & 1 ? 0 : 255;
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    // QImage::save needs a device that is open for writing.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

// What a handler gets to know about one request. It refers to the request instead of owning it, so
// it must not outlive the Dispatch call that made it.
struct FakeCloud::Call
{
    const HttpRequest& request;
    // Fields of the query string and of a form body in one table; a body field replaces a query
    // field of the same name.
    QHash<QString, QString> form;
    QString user; // the session's user GUID; empty without a session

    // A missing field reads as an empty string and so as 0 through toInt. A handler that must tell
    // missing from empty has to ask form.contains.
    QString Value(const char* key) const { return form.value(QLatin1String(key)); }
};

const char* const FakeCloud::kLogin = "LoginNew";
const char* const FakeCloud::kApiLogin = "authcenter/api/login/v1.0.0/login";
const char* const FakeCloud::kApiUserId = "usercenter/api/userinfo/v1.0.0/getLoginUserId";
const char* const FakeCloud::kApiUserInfo = "usercenter/api/userinfo/v1.0.0/getLoginUserInfo";
const char* const FakeCloud::kUpload = "uploadFileData";
const char* const FakeCloud::kDownload = "downloafile/downloadFileData.action";

FakeCloudScript FakeCloudScript::Status(int status, const QByteArray& body)
{
    FakeCloudScript script;
    script.kind = Kind::Status;
    script.status = status;
    script.body = body;
    return script;
}

// Dispatch treats Body like Status, so this is a fixed answer with status 200.
FakeCloudScript FakeCloudScript::Body(const QByteArray& body)
{
    FakeCloudScript script = Status(200, body);
    script.kind = Kind::Body;
    return script;
}

// Only the time changes: Dispatch does not answer for this kind itself, so the normal handler
// still runs and makes the reply.
FakeCloudScript FakeCloudScript::Delay(int delayMs)
{
    FakeCloudScript script;
    script.kind = Kind::Delay;
    script.delayMs = delayMs;
    return script;
}

FakeCloudScript FakeCloudScript::Never()
{
    FakeCloudScript script = Delay(kNeverMs);
    script.kind = Kind::Never;
    return script;
}

// Paths relative to BaseUrl, each routed by the constructor. They must match the keys of the table
// in Dispatch: a name found only here is answered with 404, and one found only there gets no route
// from the constructor.
QStringList FakeCloud::Actions()
{
    return {kLogin,
            kApiLogin,
            kApiUserId,
            kApiUserInfo,
            "kvrcloud/queryRootNode.action",
            "kvrcloud/queryChildNode.action",
            "kvrcloud/newFolder.action",
            "kvrcloud/removeNode.action",
            "kvrcloud/updateNodeName.action",
            "kvrcloud/moveNode.action",
            "kvrcloud/getAllParentName.action",
            "kvrcloud/queryChiledLikeNodeName.action",
            "kvrcloud/checkUserStorage.action",
            "userattribute/getStorageinfo.action",
            "userattribute/getUserInfo.action",
            "kvrcloud/shareNode.action",
            "kvrcloud/createQrCode.action",
            "kvrcloud/getShareContent.action",
            "kvrcloud/addShareData.action",
            "kvrcloud/queryMyShare.action",
            "kvrcloud/cancelShare.action",
            "kvrcloud/uploadCloudData.action",
            kUpload,
            kDownload};
}

FakeCloud::FakeCloud()
{
    for (const QString& action : Actions())
        Route(action, 0);
}

FakeCloud::~FakeCloud() = default;

// Ends in a slash so that an action name can be appended as it stands.
QString FakeCloud::BaseUrl() const
{
    return m_server.BaseUrl() + QLatin1Char('/');
}

// The returned GUID names the user everywhere else and is also the parent of the user's top-level
// nodes.
QString FakeCloud::AddAccount(const FakeCloudAccount& account)
{
    QMutexLocker lock(&m_mutex);
    const QString guid = NewGuid("user");
    // The two lists are parallel: index i in one belongs to index i in the other, so they must
    // grow together under one lock.
    m_accounts.append(account);
    m_userGuids.append(guid);
    return guid;
}

// The parent is either a user's GUID, for a top-level node, or an existing node, whose owner the
// new node inherits. An unknown parent adds nothing and gives an empty string.
QString FakeCloud::AddNode(const QString& parentGuid, const QString& name, int nodeType, const QJsonObject& fields)
{
    QMutexLocker lock(&m_mutex);
    const QString owner = m_userGuids.contains(parentGuid) ? parentGuid : m_nodes.value(parentGuid).owner;
    if (owner.isEmpty())
        return QString();
    return AddNodeLocked(parentGuid, owner, name, nodeType, fields);
}

bool FakeCloud::HasNode(const QString& guid) const
{
    QMutexLocker lock(&m_mutex);
    return m_nodes.contains(guid);
}

FakeCloudNode FakeCloud::Node(const QString& guid) const
{
    QMutexLocker lock(&m_mutex);
    return m_nodes.value(guid);
}

// GUIDs in the order they were added; a moved node comes last. A user's GUID gives the top-level
// nodes.
QStringList FakeCloud::Children(const QString& guid) const
{
    QMutexLocker lock(&m_mutex);
    return m_children.value(guid);
}

QStringList FakeCloud::ShareCodes(const QString& userGuid) const
{
    QMutexLocker lock(&m_mutex);
    QStringList codes;
    for (const Share& share : m_shares)
        if (share.owner == userGuid)
            codes << share.code;
    return codes;
}

// Sets what DownloadFileData sends for this GUID. The bytes are kept apart from the nodes, so no
// node needs to exist for it.
void FakeCloud::SetFileData(const QString& guid, const QByteArray& bytes)
{
    QMutexLocker lock(&m_mutex);
    m_files.insert(guid, bytes);
}

QByteArray FakeCloud::FileData(const QString& guid) const
{
    QMutexLocker lock(&m_mutex);
    return m_files.value(guid);
}

// Adds the download route again with new options. A delay set by a script is carried over: after
// Delay(500) the new route still waits 500 ms. The delay inside the given options is not used,
// because Route overwrites it.
void FakeCloud::SetDownloadOptions(const HttpRouteOptions& options)
{
    int delayMs = 0;
    {
        // The lock must end with this block, since Route takes m_mutex itself for the download
        // action.
        QMutexLocker lock(&m_mutex);
        m_downloadOptions = options;
        const auto script = m_scripts.constFind(kDownload);
        if (script != m_scripts.constEnd() &&
            (script->kind == FakeCloudScript::Kind::Delay || script->kind == FakeCloudScript::Kind::Never))
            delayMs = script->delayMs;
    }
    Route(kDownload, delayMs);
}

// A script takes effect in two places: Dispatch reads fixed answers from m_scripts, while a delay
// goes into the route.
void FakeCloud::SetScript(const QString& action, const FakeCloudScript& script)
{
    {
        QMutexLocker lock(&m_mutex);
        m_scripts.insert(action, script);
    }
    // Routing with 0 for the other kinds matters when a delay is replaced by a fixed answer, which
    // would otherwise still come late.
    const bool delayed = script.kind == FakeCloudScript::Kind::Delay || script.kind == FakeCloudScript::Kind::Never;
    Route(action, delayed ? script.delayMs : 0);
}

void FakeCloud::ClearScript(const QString& action)
{
    {
        QMutexLocker lock(&m_mutex);
        m_scripts.remove(action);
    }
    // The route is added again to drop a delay the script may have set.
    Route(action, 0);
}

// Compares the path exactly, in the order of the server's own list, and needs no m_mutex because
// it reads nothing but m_server.
QList<HttpRequest> FakeCloud::RequestsOf(const QString& action) const
{
    const QByteArray path = "/" + action.toUtf8();
    QList<HttpRequest> found;
    for (const HttpRequest& request : m_server.Requests())
        if (request.path == path)
            found << request;
    return found;
}

// Splits first and decodes after, so an encoded "&" or "=" stays part of its value. Order and
// duplicates are kept: "a=1&b&c=x=y" gives a with "1", b with an empty value and c with "x=y".
QList<QPair<QString, QString>> FakeCloud::DecodeForm(const QByteArray& body)
{
    QList<QPair<QString, QString>> pairs;
    // Splitting empty bytes yields one empty part, which would become a field without a name.
    if (body.isEmpty())
        return pairs;
    for (const QByteArray& part : body.split('&')) {
        const int equals = part.indexOf('=');
        if (equals < 0)
            pairs.append({Decode(part), QString()});
        else
            pairs.append({Decode(part.left(equals)), Decode(part.mid(equals + 1))});
    }
    return pairs;
}

void FakeCloud::Route(const QString& action, int delayMs)
{
    // Among routes of one path the last added answers, so a new route replaces the delay.
    HttpRouteOptions options;
    if (action == QLatin1String(kDownload)) {
        // The lock covers only the copy of the options and is free again before the server is
        // called.
        QMutexLocker lock(&m_mutex);
        options = m_downloadOptions;
    }
    // Set after the stored options are copied, so the caller's delay wins.
    options.delayMs = delayMs;
    // The handler captures this, so the object must stay at its address while the server can call
    // it.
    m_server.AddHandler(QByteArray(), "/" + action.toUtf8(),
                        [this, action](const HttpRequest& request) { return Dispatch(action, request); }, options);
}

// Answers one request in a fixed order: scripted reply, form fields, session, handler. Without a
// script, an action missing from the table gets 404, and a session action without a valid session
// gets kNotLoggedIn.
HttpResponse FakeCloud::Dispatch(const QString& action, const HttpRequest& request)
{
    static const QHash<QString, Action> handlers{
        {kLogin, &FakeCloud::LoginNew},
        {kApiLogin, &FakeCloud::ApiLogin},
        {kApiUserId, &FakeCloud::ApiUserId},
        {kApiUserInfo, &FakeCloud::ApiUserInfo},
        {"kvrcloud/queryRootNode.action", &FakeCloud::QueryRootNode},
        {"kvrcloud/queryChildNode.action", &FakeCloud::QueryChildNode},
        {"kvrcloud/newFolder.action", &FakeCloud::NewFolder},
        {"kvrcloud/removeNode.action", &FakeCloud::RemoveNode},
        {"kvrcloud/updateNodeName.action", &FakeCloud::UpdateNodeName},
        {"kvrcloud/moveNode.action", &FakeCloud::MoveNode},
        {"kvrcloud/getAllParentName.action", &FakeCloud::GetAllParentName},
        {"kvrcloud/queryChiledLikeNodeName.action", &FakeCloud::QueryLikeName},
        {"kvrcloud/checkUserStorage.action", &FakeCloud::CheckUserStorage},
        {"userattribute/getStorageinfo.action", &FakeCloud::GetStorageInfo},
        {"userattribute/getUserInfo.action", &FakeCloud::GetUserInfo},
        {"kvrcloud/shareNode.action", &FakeCloud::ShareNode},
        {"kvrcloud/createQrCode.action", &FakeCloud::CreateQrCode},
        {"kvrcloud/getShareContent.action", &FakeCloud::GetShareContent},
        {"kvrcloud/addShareData.action", &FakeCloud::AddShareData},
        {"kvrcloud/queryMyShare.action", &FakeCloud::QueryMyShare},
        {"kvrcloud/cancelShare.action", &FakeCloud::CancelShare},
        {"kvrcloud/uploadCloudData.action", &FakeCloud::UploadCloudData},
        {kUpload, &FakeCloud::UploadFileData},
        {kDownload, &FakeCloud::DownloadFileData}};

    // Held until the handler returns, so each request sees and changes the state as a whole, and
    // pointers into m_nodes or m_shares stay usable while the answer is built.
    QMutexLocker lock(&m_mutex);
    // Checked before anything else, so a fixed answer needs no session and leaves accounts, nodes
    // and shares untouched.
    const auto script = m_scripts.constFind(action);
    if (script != m_scripts.constEnd() &&
        (script->kind == FakeCloudScript::Kind::Status || script->kind == FakeCloudScript::Kind::Body))
        return HttpResponse{script->status, {}, script->body};

    Call call{request, {}, {}};
    const int query = request.target.indexOf('?');
    // The query comes first in the list, and since a later insert replaces an earlier one, the
    // body wins when both name a field.
    QList<QPair<QString, QString>> pairs = DecodeForm(query < 0 ? QByteArray() : request.target.mid(query + 1));
    // A multipart body carries raw file bytes, which would fall apart into nonsense fields;
    // UploadFileData reads it from the request instead.
    if (!request.Header("Content-Type").startsWith("multipart/"))
        pairs += DecodeForm(request.body);
    for (const auto& pair : pairs)
        call.form.insert(pair.first, pair.second);
    call.user = m_sessions.value(SessionOf(request));

    const Action handler = handlers.value(action);
    if (!handler)
        return HttpResponse{404, {}, QByteArray()};
    // These four work before or without a session: LoginNew creates one, and the other three deal
    // in tokens.
    const bool account = action == kLogin || action == kApiLogin || action == kApiUserId || action == kApiUserInfo;
    // Past this point call.user is a GUID from m_userGuids, which the storage handlers rely on
    // when they use its index without a check.
    if (!account && call.user.isEmpty())
        return Result(kNotLoggedIn, QJsonObject(), QStringLiteral("请先登录"));
    return (this->*handler)(call);
}

// Answers in plain text, "success#" and the user's name, and sets the session cookie that
// SessionOf reads back. A wrong password also comes with status 200, so the client has to look at
// the text before the "#".
HttpResponse FakeCloud::LoginNew(const Call& call)
{
    for (int i = 0; i < m_accounts.size(); ++i) {
        if (m_accounts[i].account != call.Value("username") || m_accounts[i].password != call.Value("password"))
            continue;
        const QString session = NewGuid("session");
        // Earlier sessions of the same user stay valid, as each login adds its own entry.
        m_sessions.insert(session, m_userGuids[i]);
        const QByteArray cookie = QByteArray(kSessionCookie) + "=" + session.toLatin1() + "; Path=/; HttpOnly";
        return HttpResponse{200, {{"Set-Cookie", cookie}}, "success#" + m_accounts[i].name.toUtf8()};
    }
    return HttpResponse{200, {}, QStringLiteral("fail#用户名或密码错误").toUtf8()};
}

// The token goes into m_tokens, not m_sessions, so it opens the two user info calls but not the
// session actions. In this group code 0 means success, unlike resultCode 1 elsewhere.
HttpResponse FakeCloud::ApiLogin(const Call& call)
{
    for (int i = 0; i < m_accounts.size(); ++i) {
        if (m_accounts[i].account != call.Value("account") || m_accounts[i].password != call.Value("password"))
            continue;
        const QString token = NewGuid("token");
        m_tokens.insert(token, m_userGuids[i]);
        return Json({{"code", 0}, {"message", QStringLiteral("登录成功")}, {"data", QJsonObject{{"token", token}}}});
    }
    return Json({{"code", 1001}, {"message", QStringLiteral("账号或密码错误")}});
}

HttpResponse FakeCloud::ApiUserId(const Call& call)
{
    // An unknown token looks up as an empty string, which matches no user GUID and gives -1.
    const int index = m_userGuids.indexOf(m_tokens.value(call.Value("token")));
    if (index < 0)
        return Json({{"code", 401}, {"message", QStringLiteral("token无效")}});
    // This is the userId given with the account, not the GUID made by AddAccount.
    return Json({{"code", 0}, {"data", m_accounts[index].userId}});
}

HttpResponse FakeCloud::ApiUserInfo(const Call& call)
{
    // Here the token comes in a request header, while ApiUserId takes it from the form.
    const int index = m_userGuids.indexOf(m_tokens.value(QString::fromUtf8(call.request.Header("token"))));
    if (index < 0)
        return Json({{"code", 401}, {"message", QStringLiteral("token无效")}});
    const FakeCloudAccount& account = m_accounts[index];
    const QJsonObject data{{"loginName", account.account}, {"mobile", account.phone},
                           {"email", account.email},       {"orgName", account.company},
                           {"provinceName", account.province}, {"cityName", account.city},
                           {"districtName", account.district}};
    return Json({{"code", 0}, {"data", data}});
}

// Gives the user's first top-level node of type 1. Without one the answer is still a success, only
// with no rootNode field.
HttpResponse FakeCloud::QueryRootNode(const Call& call)
{
    for (const QString& guid : m_children.value(call.user))
        if (m_nodes.value(guid).nodeType == 1)
            return Result(1, {{"rootNode", QJsonObject{{"guid", guid}}}});
    return Result(1);
}

// Lists the direct children of a folder, reached in one of two ways. With a share code the folder
// must be shared or lie below a shared node, whoever owns it; without one it must be the user's
// own node or the user's GUID.
HttpResponse FakeCloud::QueryChildNode(const Call& call)
{
    const QString folder = call.Value("nodeGuid");
    const QString code = call.Value("shareCode");
    if (!code.isEmpty()) {
        const Share* share = FindShare(code);
        if (!share)
            return Result(5, QJsonObject(), QStringLiteral("分享码无效"));
        // If folder A is shared and B lies in A, asking for B passes, because the walk up from B
        // meets A.
        const bool shared = std::any_of(share->guids.begin(), share->guids.end(),
                                        [&](const QString& guid) { return IsWithin(folder, guid); });
        if (!shared)
            return Result(0, QJsonObject(), QStringLiteral("节点不在分享中"));
    } else if (folder != call.user && !Owns(call.user, folder)) {
        return Result(0, QJsonObject(), QStringLiteral("节点不存在"));
    }
    QJsonArray datas;
    for (const QString& guid : m_children.value(folder))
        datas.append(NodeJson(m_nodes.value(guid)));
    return Result(1, {{"datas", datas}});
}

HttpResponse FakeCloud::NewFolder(const Call& call)
{
    const QString parent = call.Value("folderstructure.parentGuid");
    const QString name = call.Value("folderstructure.nodeName");
    const int type = call.Value("folderstructure.nodeType").toInt();
    // The user's GUID is tested on its own because it is not a node and Owns would refuse it. A
    // missing type reads as 0 and is refused as well.
    if (name.isEmpty() || (type != 1 && type != 3) || (parent != call.user && !(Owns(call.user, parent) && IsFolder(parent))))
        return Result(0, QJsonObject(), QStringLiteral("参数错误"));
    return Result(1, {{"nodeId", AddNodeLocked(parent, call.user, name, type, QJsonObject())}});
}

HttpResponse FakeCloud::RemoveNode(const Call& call)
{
    const QStringList guids = GuidList(call.Value("nodeIdStr"));
    // All GUIDs are checked before the first removal, so a refused request changes nothing.
    if (guids.isEmpty() || !std::all_of(guids.begin(), guids.end(), [&](const QString& g) { return Owns(call.user, g); }))
        return Result(0, QJsonObject(), QStringLiteral("节点不存在"));
    for (const QString& guid : guids)
        if (m_nodes.contains(guid))
            RemoveLocked(guid);
    return Result(1);
}

HttpResponse FakeCloud::UpdateNodeName(const Call& call)
{
    const QString guid = call.Value("nodeGuid");
    const QString name = call.Value("nodeName");
    // Owns also proves that the node exists; otherwise the [] below would create an empty one.
    if (name.isEmpty() || !Owns(call.user, guid))
        return Result(0, QJsonObject(), QStringLiteral("节点不存在"));
    m_nodes[guid].name = name;
    return Result(1);
}

HttpResponse FakeCloud::MoveNode(const Call& call)
{
    const QStringList guids = GuidList(call.Value("nodeIdStr"));
    const QString target = call.Value("newParentGuid");
    // The target has to be a folder node; the user's GUID is not accepted, so nothing can be moved
    // to the top level.
    if (guids.isEmpty() || !Owns(call.user, target) || !IsFolder(target))
        return Result(0, QJsonObject(), QStringLiteral("目标文件夹不存在"));
    // A folder must not go into itself or its own subtree: the parent links would form a ring, and
    // the walks in IsWithin and GetAllParentName would not end. Every node is checked before the
    // first one moves.
    for (const QString& guid : guids)
        if (!Owns(call.user, guid) || IsWithin(target, guid))
            return Result(0, QJsonObject(), QStringLiteral("不能移动到该文件夹"));
    for (const QString& guid : guids) {
        FakeCloudNode& node = m_nodes[guid];
        // Taken out before it is appended, so a node already in the target is not listed twice but
        // goes to the end.
        m_children[node.parentGuid].removeAll(guid);
        node.parentGuid = target;
        m_children[target].append(guid);
    }
    return Result(1);
}

// Lists the node itself first and then its parents up to the top level: for C in B in R the order
// is C, B, R.
HttpResponse FakeCloud::GetAllParentName(const Call& call)
{
    QString guid = call.Value("nodeGuid");
    if (!Owns(call.user, guid))
        return Result(0, QJsonObject(), QStringLiteral("节点不存在"));
    QJsonArray datas;
    // Ends at the user's GUID, the parent of a top-level node, because that is not a key of
    // m_nodes.
    while (m_nodes.contains(guid)) {
        const FakeCloudNode& node = m_nodes[guid];
        datas.append(NodeJson(node));
        guid = node.parentGuid;
    }
    return Result(1, {{"datas", datas}});
}

// Searches the whole subtree without regard to case. An empty text matches each name, and an empty
// type matches each type.
HttpResponse FakeCloud::QueryLikeName(const Call& call)
{
    const QString folder = call.Value("nodeGuid");
    if (folder != call.user && !Owns(call.user, folder))
        return Result(0, QJsonObject(), QStringLiteral("节点不存在"));
    const QString text = call.Value("nodeName");
    const QString type = call.Value("nodeType");
    // Pointers into m_nodes, good only because nothing is added or removed before the answer is
    // built.
    QList<const FakeCloudNode*> found;
    QStringList pending = m_children.value(folder);
    while (!pending.isEmpty()) {
        const QString guid = pending.takeFirst();
        const FakeCloudNode& node = m_nodes[guid];
        if (node.name.contains(text, Qt::CaseInsensitive) && (type.isEmpty() || type.toInt() == node.nodeType))
            found << &node;
        // Children go to the front, so each folder is followed by its own content: A holding A1,
        // then B, is visited as A, A1, B. A folder that does not match is searched too.
        pending = m_children.value(guid) + pending;
    }
    // Pages count from 1, and a missing page reads as the first.
    const int page = qMax(1, call.Value("pageIndex").toInt());
    // Without a positive count one page holds all matches. With 25 matches and a count of 10, page
    // 3 covers the indexes 20 to 24.
    const int count = call.Value("count").toInt() > 0 ? call.Value("count").toInt() : found.size();
    QJsonArray datas;
    for (int i = (page - 1) * count; i >= 0 && i < found.size() && i < page * count; ++i)
        datas.append(NodeJson(*found[i]));
    return Result(1, {{"datas", datas}});
}

// Answers 1 if the file fits and 2 if not: with 100 in total and 40 used, 60 still fits and 61
// does not. The used space is the figure stored in the account; uploads, copies and removals here
// do not change it.
HttpResponse FakeCloud::CheckUserStorage(const Call& call)
{
    bool ok = false;
    const qint64 size = call.Value("filesize").toLongLong(&ok);
    const FakeCloudAccount& account = m_accounts[m_userGuids.indexOf(call.user)];
    if (!ok || size < 0)
        return Result(0, QJsonObject(), QStringLiteral("参数错误"));
    return Result(size <= account.totalSpace - account.usedSpace ? 1 : 2);
}

HttpResponse FakeCloud::GetStorageInfo(const Call& call)
{
    const FakeCloudAccount& account = m_accounts[m_userGuids.indexOf(call.user)];
    // JSON numbers are doubles, which hold whole numbers exactly up to 2 to the power of 53.
    return Result(1, {{"storageinfo", QJsonObject{{"totalSpace", double(account.totalSpace)},
                                                  {"usedSpace", double(account.usedSpace)}}}});
}

HttpResponse FakeCloud::GetUserInfo(const Call& call)
{
    const FakeCloudAccount& account = m_accounts[m_userGuids.indexOf(call.user)];
    const QJsonObject user{{"GUID", call.user},
                           {"username", account.account},
                           {"name", account.name},
                           {"phone", account.phone},
                           {"email", account.email},
                           {"company", account.company},
                           {"address", account.province + account.city + account.district},
                           {"totalSpace", double(account.totalSpace)},
                           {"usedSpace", double(account.usedSpace)}};
    return Result(1, {{"userInfo", user}});
}

// A share keeps GUIDs, not copies, so later renames and new children show up in it. Each call
// makes a new code, even for the same nodes.
HttpResponse FakeCloud::ShareNode(const Call& call)
{
    const QStringList guids = GuidList(call.Value("nodeIdStr"));
    if (guids.isEmpty() || !std::all_of(guids.begin(), guids.end(), [&](const QString& g) { return Owns(call.user, g); }))
        return Result(0, QJsonObject(), QStringLiteral("节点不存在"));
    Share share;
    share.code = NewGuid("share");
    share.owner = call.user;
    share.guids = guids;
    share.objectType = call.Value("shareObjectType").toInt();
    share.shareType = call.Value("shareType");
    share.shareLength = call.Value("sharelength");
    m_shares.append(share);
    return Result(1, {{"shareCode", share.code}});
}

HttpResponse FakeCloud::CreateQrCode(const Call& call)
{
    // A missing size reads as 0 and becomes 21, and 5000 becomes 2000, so QrPng never gets a size
    // it cannot divide by.
    const int size = qBound(21, call.Value("qrCodeSize").toInt(), 2000);
    return HttpResponse{200, {{"Content-Type", "image/png"}}, QrPng(call.Value("content"), size)};
}

// Any logged-in user may read a share by its code. A share whose nodes have all been removed still
// exists and gives an empty list.
HttpResponse FakeCloud::GetShareContent(const Call& call)
{
    const Share* share = FindShare(call.Value("shareCode"));
    if (!share)
        return Result(5, QJsonObject(), QStringLiteral("分享码无效"));
    QJsonArray datas;
    for (const QString& guid : share->guids)
        if (m_nodes.contains(guid))
            datas.append(NodeJson(m_nodes[guid]));
    return Result(1, {{"datas", datas}});
}

// Copies shared nodes into one of the user's folders. The request names nodes and no share code,
// so each node is looked for in the shares of all users.
HttpResponse FakeCloud::AddShareData(const Call& call)
{
    const QStringList guids = GuidList(call.Value("nodeIdStr"));
    const QString parent = call.Value("parentGuid");
    if (!Owns(call.user, parent) || !IsFolder(parent))
        return Result(0, QJsonObject(), QStringLiteral("目标文件夹不存在"));
    // A node counts as shared when it is listed in a share itself or lies below a node that is.
    const auto isShared = [&](const QString& guid) {
        return m_nodes.contains(guid) && std::any_of(m_shares.begin(), m_shares.end(), [&](const Share& share) {
                   return std::any_of(share.guids.begin(), share.guids.end(),
                                      [&](const QString& shared) { return IsWithin(guid, shared); });
               });
    };
    if (guids.isEmpty() || !std::all_of(guids.begin(), guids.end(), isShared))
        return Result(4, QJsonObject(), QStringLiteral("分享内容不存在"));
    const FakeCloudAccount& account = m_accounts[m_userGuids.indexOf(call.user)];
    // Refuses only when no space is left at all; the size of the copied nodes is not counted.
    if (account.usedSpace >= account.totalSpace)
        return Result(2, QJsonObject(), QStringLiteral("用户空间不够"));
    for (const QString& guid : guids)
        CopyLocked(guid, parent, call.user);
    return Result(1);
}

HttpResponse FakeCloud::QueryMyShare(const Call& call)
{
    QList<const Share*> mine;
    for (const Share& share : m_shares)
        if (share.owner == call.user)
            mine << &share;
    // A missing count reads as 0 and becomes 1 here, whereas QueryLikeName would return
    // everything.
    const int page = qMax(1, call.Value("pageIndex").toInt());
    const int count = qMax(1, call.Value("count").toInt());
    QJsonArray datas;
    // With 5 shares and a count of 2, page 3 starts at index 4 and holds one share.
    for (int i = (page - 1) * count; i < mine.size() && i < page * count; ++i) {
        QJsonArray content;
        for (const QString& guid : mine[i]->guids) {
            const FakeCloudNode node = m_nodes.value(guid);
            content.append(QJsonObject{{"nodeName", node.name}, {"guid", guid}, {"nodeType", node.nodeType}});
        }
        const QJsonObject info{{"shareCode", mine[i]->code}, {"shareObjectType", mine[i]->objectType}};
        datas.append(QJsonObject{{"shareInfo", info}, {"shareContent", content}});
    }
    // The count is the number of all the user's shares, not of those on this page, so a client can
    // work out how many pages there are.
    return Result(1, {{"count", mine.size()}, {"datas", datas}});
}

HttpResponse FakeCloud::CancelShare(const Call& call)
{
    const QString code = call.Value("shareCode");
    for (int i = 0; i < m_shares.size(); ++i) {
        // The owner is compared too, so another user's code gets the same answer as an unknown
        // one.
        if (m_shares[i].code == code && m_shares[i].owner == call.user) {
            m_shares.removeAt(i);
            return Result(1);
        }
    }
    return Result(0, QJsonObject(), QStringLiteral("分享不存在"));
}

// Adds a node whose data comes as form fields and not as a file. The "clouddata." prefix is
// dropped for storage, so clouddata.points becomes points, and NodeJson later lists these fields
// with the node. A missing text field is stored as an empty string, a missing number as 0.
HttpResponse FakeCloud::UploadCloudData(const Call& call)
{
    const QString parent = call.Value("folderstructure.parentGuid");
    if (!Owns(call.user, parent) || !IsFolder(parent))
        return Result(0, QJsonObject(), QStringLiteral("目标文件夹不存在"));
    // Stored with the JSON types the server lists them in.
    QJsonObject fields;
    for (const char* key : {"featureName", "featureText", "points", "iconurl", "iconscale", "textscale", "fillcolor",
                            "outcolor", "font", "fontsize", "linewidth"})
        fields.insert(QLatin1String(key), call.form.value(QStringLiteral("clouddata.") + QLatin1String(key)));
    // The one text field whose stored name differs from its request name.
    fields.insert(QStringLiteral("bhremark"), call.Value("clouddata.remark"));
    for (const char* key : {"featuretype", "altitudemode", "linetype"})
        fields.insert(QLatin1String(key), call.form.value(QStringLiteral("clouddata.") + QLatin1String(key)).toDouble());
    AddNodeLocked(parent, call.user, call.Value("folderstructure.nodeName"),
                  call.Value("folderstructure.nodeType").toInt(), fields);
    return Result(1);
}

// Takes one archive from a multipart body. Its parent, name, type and size come from the query
// string, as Dispatch does not decode such a body. The node is added only after all checks, so a
// refused upload leaves nothing behind.
HttpResponse FakeCloud::UploadFileData(const Call& call)
{
    // "--<boundary>\r\n<part head>\r\n\r\n<archive>\r\n--<boundary>--\r\n"
    const QByteArray type = call.request.Header("Content-Type");
    const int at = type.indexOf("boundary=");
    // The 9 is the length of "boundary=". The rest of the header counts as the boundary, so it has
    // to be the last parameter and without quotes.
    const QByteArray boundary = at < 0 ? QByteArray() : type.mid(at + 9).trimmed();
    const QByteArray& body = call.request.body;
    const QByteArray open = "--" + boundary + "\r\n";
    const QByteArray close = "\r\n--" + boundary + "--\r\n";
    const int headEnd = body.indexOf("\r\n\r\n");
    // The comparison with headEnd + 4 makes sure the blank line after the part head ends before
    // the closing boundary starts; otherwise the archive length would be negative.
    if (boundary.isEmpty() || !body.startsWith(open) || !body.endsWith(close) || headEnd < 0 ||
        headEnd + 4 > body.size() - close.size() || !body.left(headEnd).contains("filename=\""))
        return Result(0, QJsonObject(), QStringLiteral("上传数据格式错误"));
    // For boundary "X" the closing part has 9 bytes; with a body of 83 bytes and headEnd at 60 the
    // archive starts at 64 and has 83 - 9 - 60 - 4 = 10 bytes.
    const QByteArray archive = body.mid(headEnd + 4, body.size() - close.size() - headEnd - 4);
    const QString parent = call.Value("parentGuid");
    if (!Owns(call.user, parent) || !IsFolder(parent))
        return Result(0, QJsonObject(), QStringLiteral("目标文件夹不存在"));
    // A missing size reads as 0 and so passes only for an empty archive.
    if (call.Value("filesize").toLongLong() != archive.size())
        return Result(0, QJsonObject(), QStringLiteral("文件大小不符"));
    // Only a missing type becomes 2; one that is present but not a number reads as 0.
    const int nodeType = call.form.contains(QStringLiteral("nodeType")) ? call.Value("nodeType").toInt() : 2;
    const QString guid = AddNodeLocked(parent, call.user, call.Value("nodeName"), nodeType, QJsonObject());
    m_files.insert(guid, archive);
    return Result(1);
}

// Looks only among the stored bytes, so a node that never got any is answered with 404. Range and
// similar behaviour, if wanted, belongs to the route options.
HttpResponse FakeCloud::DownloadFileData(const Call& call)
{
    const auto file = m_files.constFind(call.Value("guid"));
    if (file == m_files.constEnd())
        return HttpResponse{404, {}, QByteArray()};
    return HttpResponse{200, {{"Content-Type", "application/octet-stream"}}, *file};
}

// One counter serves all prefixes, so numbers do not repeat between kinds: user-000006 may be
// followed by node-000007. The counter is not atomic, so callers must hold m_mutex.
QString FakeCloud::NewGuid(const char* prefix)
{
    return QStringLiteral("%1-%2").arg(QLatin1String(prefix)).arg(++m_serial, 6, 10, QLatin1Char('0'));
}

// Enters the node in both m_nodes and its parent's child list, which have to agree for the walks
// up and down the tree. It checks nothing: callers vouch for parent and owner and hold m_mutex.
QString FakeCloud::AddNodeLocked(const QString& parentGuid, const QString& owner, const QString& name, int nodeType,
                                 const QJsonObject& fields)
{
    FakeCloudNode node;
    node.guid = NewGuid("node");
    node.parentGuid = parentGuid;
    node.owner = owner;
    node.name = name;
    node.nodeType = nodeType;
    node.fields = fields;
    m_nodes.insert(node.guid, node);
    m_children[parentGuid].append(node.guid);
    return node.guid;
}

// False for an unknown GUID and also for a user's own GUID, which is not a node; handlers that
// allow the top level test that case themselves.
bool FakeCloud::Owns(const QString& userGuid, const QString& guid) const
{
    const auto it = m_nodes.constFind(guid);
    return it != m_nodes.constEnd() && it->owner == userGuid;
}

bool FakeCloud::IsFolder(const QString& guid) const
{
    const int type = m_nodes.value(guid).nodeType;
    return type == 1 || type == 3;
}

// Walks up the parent links from the node. A node is within itself, which MoveNode needs to refuse
// a folder as its own target. The walk stops before the user's GUID, so that never counts as an
// ancestor.
bool FakeCloud::IsWithin(const QString& guid, const QString& ancestor) const
{
    for (QString at = guid; m_nodes.contains(at); at = m_nodes[at].parentGuid)
        if (at == ancestor)
            return true;
    return false;
}

// Removes a node with its whole subtree and clears it from the child lists and from the shares.
void FakeCloud::RemoveLocked(const QString& guid)
{
    // Runs over a copy of the list, because each recursive call takes its child out of the stored
    // one.
    for (const QString& child : m_children.value(guid))
        RemoveLocked(child);
    // Has to follow the loop: removing a child reaches for m_children[guid] and would create the
    // entry again.
    m_children.remove(guid);
    // Taken out as a value because the parent's GUID is still needed on the next line.
    const FakeCloudNode node = m_nodes.take(guid);
    m_children[node.parentGuid].removeAll(guid);
    for (Share& share : m_shares)
        share.guids.removeAll(guid);
}

// Copies a node and, through recursion, its children under a new parent and owner, with fresh
// GUIDs. Type and fields are taken over.
QString FakeCloud::CopyLocked(const QString& guid, const QString& parentGuid, const QString& owner)
{
    const FakeCloudNode node = m_nodes.value(guid);
    // As the server does: a copy whose name the target already holds gets "(1)" appended.
    const QStringList& siblings = m_children[parentGuid];
    // The sibling list is read only here, before AddNodeLocked changes m_children and with it
    // possibly the place the reference points to.
    const bool clash = std::any_of(siblings.begin(), siblings.end(),
                                   [&](const QString& sibling) { return m_nodes.value(sibling).name == node.name; });
    const QString copy = AddNodeLocked(parentGuid, owner, clash ? node.name + QStringLiteral("(1)") : node.name,
                                       node.nodeType, node.fields);
    for (const QString& child : m_children.value(guid))
        CopyLocked(child, copy, owner);
    return copy;
}

QJsonObject FakeCloud::NodeJson(const FakeCloudNode& node) const
{
    // Starts from the free fields, so the node's own GUID, name, type and parent replace fields of
    // the same name.
    QJsonObject object = node.fields;
    object.insert(QStringLiteral("guid"), node.guid);
    object.insert(QStringLiteral("nodeName"), node.name);
    object.insert(QStringLiteral("nodeType"), node.nodeType);
    object.insert(QStringLiteral("parentGuid"), node.parentGuid);
    if (node.nodeType == 1 || node.nodeType == 3) {
        // Counts direct subfolders only: a folder with two folders and three files gives 2.
        int folders = 0;
        for (const QString& child : m_children.value(node.guid))
            folders += IsFolder(child) ? 1 : 0;
        object.insert(QStringLiteral("childfoldercount"), folders);
    }
    return object;
}

// Gives null for an unknown code. The pointer leads into m_shares, so it is good only while
// m_mutex is held and the list does not change.
const FakeCloud::Share* FakeCloud::FindShare(const QString& code) const
{
    for (const Share& share : m_shares)
        if (share.code == code)
            return &share;
    return nullptr;
}

} // namespace TestSupport
