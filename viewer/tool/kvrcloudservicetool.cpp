/*
 * Runs the cloud drive and account requests one at a time and waits for each reply. A drive method
 * builds a form and names an operation; PostForm sends it, CloudAction waits and fills a record
 * through ParseReplyBody, and SucceedingAction or ActionCode judges the result code. The operation
 * chooses which keys of the JSON reply are read, so it must match the request. Login, profile and
 * QR code requests do not use the record's result code and read the reply body themselves. The
 * reply is shared through CurrentReply, so it must be read before the next request starts.
 */
#include "tool/kvrcloudservicetool.h"

#include "tool/kvrcloudplotdata.h"
#include "tool/kvrcloudreplyreader.h"
#include "tool/kvronlinesettings.h"

#include <QDebug>
#include <QImage>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPixmap>
#include <QUrl>

namespace KVR {

namespace {


// Builds the body of a form post. Values are percent-encoded from UTF-8, so an "&" or "=" inside
// one cannot split the form: nodeName with "a b&c" becomes "nodeName=a%20b%26c". Keys are written
// as they are and must therefore hold no such characters.
QByteArray EncodeForm(const QList<QPair<QString, QString>>& form)
{
    QByteArray body;
    for (const auto& field : form) {
        if (!body.isEmpty())
            body += '&';
        body += field.first.toUtf8();
        body += '=';
        body += QUrl::toPercentEncoding(field.second.toUtf8());
    }
    return body;
}

// Every GUID followed by ",".
QString GuidsWithCommas(const QStringList& guids)
{
    // Two GUIDs give "a,b," with a closing comma. DeleteNode and ShareNode send this form, while
    // MoveNode and AddShareData join the GUIDs without it.
    QString text;
    for (const QString& guid : guids)
        text += guid + QLatin1Char(',');
    return text;
}

int CodeOf(const KVRServicesReturnedData& record)
{
    // An empty or non-numeric text gives 0, so a reply without a result code reads as 0 and not as
    // success.
    return record.resultCode.toInt(nullptr, 10);
}

bool IsSuccess(const KVRServicesReturnedData& record)
{
    return CodeOf(record) == 1;
}

// An answer text fit for the log: the token never appears in it.
QString WithoutToken(const QByteArray& answer, const QString& token)
{
    QString text = QString::fromUtf8(answer);
    // An empty token must be skipped, because replacing an empty text would insert the stars
    // around every character.
    if (!token.isEmpty())
        text.replace(token, QStringLiteral("***"));
    return text;
}

} // namespace

KVRCloudServiceTool::KVRCloudServiceTool(QObject* parent)
    : KVRWebTool(parent)
{
}

KVRCloudServiceTool::~KVRCloudServiceTool() = default;

QNetworkAccessManager* KVRCloudServiceTool::GetNetworkManager() const
{
    return Manager();
}

// Reads the current reply into the record. On a network error the record stays untouched, so a
// fresh one keeps its empty result code, which CodeOf reads as 0. The body can be read only once,
// so callers use the record afterwards and not the reply.
void KVRCloudServiceTool::ParseServicesReturnedData(KVRServiceInterface operation, KVRServicesReturnedData& record)
{
    QNetworkReply* reply = CurrentReply();
    if (!reply)
        return;
    if (reply->error() != QNetworkReply::NoError) {
        qDebug().noquote() << QStringLiteral("网络请求错误：") + QString::number(int(reply->error()));
        return;
    }
    ParseReplyBody(operation, reply->readAll(), record);
}

void KVRCloudServiceTool::ParseReplyBody(KVRServiceInterface operation, const QByteArray& body,
                                         KVRServicesReturnedData& record)
{
    // One parse serves every reader: the same document each would read afresh.
    const QJsonDocument document = KVRCloudReplyReader::Parse(body);
    // Message and code are read for every operation, before the switch, because the success tests
    // depend on them.
    KVRCloudReplyReader::ReadText(document, QStringLiteral("resultMsg"), record.resultMsg);
    KVRCloudReplyReader::ReadText(document, QStringLiteral("resultCode"), record.resultCode);
    const QString datas = QStringLiteral("datas");
    switch (operation) {
    case KVRServiceInterface::GetRootNodeStruct: {
        const int before = record.nodes.size();
        KVRCloudReplyReader::ReadNodes(document, QStringLiteral("rootNode"), record.nodes, KVRCloudReplyReader::NodeObject);
        // ReadNodes appends, so a larger count shows that a root node was read; only then is its
        // guid copied to nodeId, where GetRootNode picks it up.
        if (record.nodes.size() > before)
            record.nodeId = record.nodes.last().guid;
        break;
    }
    case KVRServiceInterface::GetChildNodeStruct:
    case KVRServiceInterface::GetSharedContent:
    case KVRServiceInterface::QueryChiledLikeNodeName:
    case KVRServiceInterface::GetAllParent:
        // These four operations answer with the same "datas" array of nodes.
        KVRCloudReplyReader::ReadNodes(document, datas, record.nodes, KVRCloudReplyReader::NodeArray);
        break;
    case KVRServiceInterface::NewFolder:
        KVRCloudReplyReader::ReadText(document, QStringLiteral("nodeId"), record.nodeId);
        break;
    case KVRServiceInterface::ShareNodes:
        KVRCloudReplyReader::ReadText(document, QStringLiteral("shareCode"), record.shareCode);
        break;
    case KVRServiceInterface::UserAttribute:
        KVRCloudReplyReader::ReadUser(document, QStringLiteral("userInfo"), record.user);
        break;
    case KVRServiceInterface::GetStorageinfo:
        KVRCloudReplyReader::ReadStorage(document, QStringLiteral("storageinfo"), record.storage);
        break;
    case KVRServiceInterface::GetMySharing:
        KVRCloudReplyReader::ReadText(document, QStringLiteral("count"), record.count);
        KVRCloudReplyReader::ReadShares(document, datas, record.shares);
        break;
    // Operations that only report success, such as deleting or renaming, need no more than message
    // and code.
    default:
        break;
    }
}

// Chooses the address by server and lets HasBaseUrl decide whether it is usable. The callers
// append their path without a separator, so the address must end with a slash.
bool KVRCloudServiceTool::BaseUrl(Server server, QString& baseUrl)
{
    if (server == Server::Web) {
        baseUrl = KVROnlineSettings::WebServerBaseUrl();
        return HasBaseUrl(baseUrl, QStringLiteral("云服务"));
    }
    baseUrl = KVROnlineSettings::ServiceApiBaseUrl();
    return HasBaseUrl(baseUrl, QStringLiteral("账号服务"));
}

// Returns null when there is no address, the request could not start or the wait timed out. A
// reply that is not null has ended but may still carry a network error, so callers that need its
// body check error() first.
QNetworkReply* KVRCloudServiceTool::PostForm(Server server, const QString& path, const FormFields& form, int timeOutMs,
                                             const QByteArray& userAgent)
{
    QString baseUrl;
    if (!BaseUrl(server, baseUrl))
        return nullptr;
    QNetworkRequest request{QUrl(baseUrl + path)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    // The header is set only for a caller that passes an agent, as AccountLogin does; other
    // requests keep the default.
    if (!userAgent.isEmpty())
        request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    QNetworkReply* reply = StartPost(request, EncodeForm(form));
    // WaitForReplyWithTimeout returns true when the time ran out, so true means failure here.
    if (!reply || WaitForReplyWithTimeout(this, timeOutMs))
        return nullptr;
    return reply;
}

// Follows the same rules as PostForm, but expects a finished request with its address and headers.
QNetworkReply* KVRCloudServiceTool::Get(const QNetworkRequest& request, int timeOutMs)
{
    QNetworkReply* reply = StartGet(request);
    if (!reply || WaitForReplyWithTimeout(this, timeOutMs))
        return nullptr;
    return reply;
}

// True says that the request ended in time, not that it succeeded: after a network error it is
// still true and the record unchanged. PostForm's reply is not kept, because
// ParseServicesReturnedData fetches the same one through CurrentReply.
bool KVRCloudServiceTool::CloudAction(KVRServiceInterface operation, const QString& path, const FormFields& form,
                                      KVRServicesReturnedData& record)
{
    if (!PostForm(Server::Web, path, form, KVROnlineSettings::RequestTimeOutMs()))
        return false;
    ParseServicesReturnedData(operation, record);
    return true;
}

// For methods that need only a yes or no: timeouts, network errors and refusals all end as false
// when the record starts fresh. Methods that must tell a refusal from a failed connection use
// ActionCode.
bool KVRCloudServiceTool::SucceedingAction(KVRServiceInterface operation, const QString& path, const FormFields& form,
                                           KVRServicesReturnedData& record)
{
    return CloudAction(operation, path, form, record) && IsSuccess(record);
}

// True means that the server answered, whatever its code; resultCode is written only then. The
// caller decides which codes count as success.
bool KVRCloudServiceTool::ActionCode(KVRServiceInterface operation, const QString& path, const FormFields& form,
                                     KVRServicesReturnedData& record, int& resultCode)
{
    // A network error is no answer of the server: its code would only be the empty one.
    if (!CloudAction(operation, path, form, record) || CurrentReply()->error() != QNetworkReply::NoError)
        return false;
    resultCode = CodeOf(record);
    return true;
}

bool KVRCloudServiceTool::GetRootNode(QString& rootGuid)
{
    KVRServicesReturnedData record;
    if (!SucceedingAction(KVRServiceInterface::GetRootNodeStruct, QStringLiteral("kvrcloud/queryRootNode.action"), {}, record))
        return false;
    // Copied only after success, so the caller's guid survives a failed request. The other methods
    // here that return a value treat it the same way.
    rootGuid = record.nodeId;
    return true;
}

bool KVRCloudServiceTool::GetChildNode(const QString& folderGuid, QList<KVRResultData>& nodes)
{
    KVRServicesReturnedData record;
    if (!SucceedingAction(KVRServiceInterface::GetChildNodeStruct, QStringLiteral("kvrcloud/queryChildNode.action"),
                          {{QStringLiteral("nodeGuid"), folderGuid}}, record))
        return false;
    // Replaces the caller's list; a folder without children therefore gives an empty list and
    // true.
    nodes = record.nodes;
    return true;
}

bool KVRCloudServiceTool::GetSharedChildNode(const QString& folderGuid, QList<KVRResultData>& nodes,
                                             const QString& shareCode, const QString& sharePassword)
{
    FormFields form{{QStringLiteral("nodeGuid"), folderGuid}, {QStringLiteral("shareCode"), shareCode}};
    // The password field is left out for an open share instead of being sent empty.
    if (!sharePassword.isEmpty())
        form.append({QStringLiteral("sharePassword"), sharePassword});
    KVRServicesReturnedData record;
    if (!SucceedingAction(KVRServiceInterface::GetChildNodeStruct, QStringLiteral("kvrcloud/queryChildNode.action"), form, record))
        return false;
    nodes = record.nodes;
    return true;
}

bool KVRCloudServiceTool::CreateFolder(const QString& parentGuid, QString& newGuid, KVRCloudNodeType kind)
{
    FormFields form;
    // Fills the form from a fixed name and node type. The type sent need not be the kind asked
    // for, which is why it is a parameter of its own.
    const auto folder = [&](const char* name, KVRCloudNodeType type) {
        form = {{QStringLiteral("folderstructure.parentGuid"), parentGuid},
                {QStringLiteral("folderstructure.nodeName"), QString::fromLatin1(name)},
                {QStringLiteral("folderstructure.nodeType"), QString::number(int(type))}};
    };
    switch (kind) {
    case KVRCloudLayerFolder:
        folder("KVRRoot", KVRCloudLayerFolder);
        break;
    case KVRCloudLayerFile:
        // Asking for the layer file kind creates a folder named "KVRLayer" of the layer folder
        // type.
        folder("KVRLayer", KVRCloudLayerFolder);
        break;
    case KVRCloudPlotFolder:
        folder("KVRPlot", KVRCloudPlotFolder);
        break;
    default:
        break;
    }
    KVRServicesReturnedData record;
    if (!SucceedingAction(KVRServiceInterface::NewFolder, QStringLiteral("kvrcloud/newFolder.action"), form, record))
        return false;
    // The NewFolder operation made ParseReplyBody read "nodeId" from the reply, which is the new
    // folder's guid.
    newGuid = record.nodeId;
    return true;
}

// Takes name and type from folder and writes the new guid back into it, so the same object
// describes the created folder. CreateFolder uses fixed names instead.
bool KVRCloudServiceTool::NewFolder(const QString& parentGuid, KVRResultData& folder)
{
    const FormFields form{{QStringLiteral("folderstructure.parentGuid"), parentGuid},
                          {QStringLiteral("folderstructure.nodeName"), folder.nodeName},
                          {QStringLiteral("folderstructure.nodeType"), QString::number(folder.nodeType)}};
    KVRServicesReturnedData record;
    if (!SucceedingAction(KVRServiceInterface::NewFolder, QStringLiteral("kvrcloud/newFolder.action"), form, record))
        return false;
    folder.guid = record.nodeId;
    return true;
}

bool KVRCloudServiceTool::DeleteNode(const QStringList& guids)
{
    KVRServicesReturnedData record;
    return SucceedingAction(KVRServiceInterface::DeleteNode, QStringLiteral("kvrcloud/removeNode.action"),
                            {{QStringLiteral("nodeIdStr"), GuidsWithCommas(guids)}}, record);
}

bool KVRCloudServiceTool::RenameNode(const QString& guid, const QString& name)
{
    KVRServicesReturnedData record;
    return SucceedingAction(KVRServiceInterface::RenameNode, QStringLiteral("kvrcloud/updateNodeName.action"),
                            {{QStringLiteral("nodeGuid"), guid}, {QStringLiteral("nodeName"), name}}, record);
}

bool KVRCloudServiceTool::MoveNode(const QStringList& guids, const QString& newParentGuid)
{
    KVRServicesReturnedData record;
    return SucceedingAction(KVRServiceInterface::MoveNodes, QStringLiteral("kvrcloud/moveNode.action"),
                            {{QStringLiteral("nodeIdStr"), guids.join(QLatin1Char(','))},
                             {QStringLiteral("newParentGuid"), newParentGuid}},
                            record);
}

// Leaves the parents in record.nodes, in the order of the reply. The list is appended to, so the
// caller should pass a fresh record.
bool KVRCloudServiceTool::GetAllParentName(const QString& guid, KVRServicesReturnedData& record)
{
    return SucceedingAction(KVRServiceInterface::GetAllParent, QStringLiteral("kvrcloud/getAllParentName.action"),
                            {{QStringLiteral("nodeGuid"), guid}}, record);
}

// Page index, count and type are texts in the parameter and are sent unchanged; the matches arrive
// in record.nodes.
bool KVRCloudServiceTool::QueryChildLikeNodeName(KVRCloudSearchParam param, KVRServicesReturnedData& record)
{
    const FormFields form{{QStringLiteral("nodeGuid"), param.parentGuid},
                          {QStringLiteral("nodeName"), param.nodeName},
                          {QStringLiteral("pageIndex"), param.pageIndex},
                          {QStringLiteral("count"), param.count},
                          {QStringLiteral("nodeType"), param.nodeType}};
    return SucceedingAction(KVRServiceInterface::QueryChiledLikeNodeName,
                            QStringLiteral("kvrcloud/queryChiledLikeNodeName.action"), form, record);
}

bool KVRCloudServiceTool::CheckUserStorage(qint64 fileSize, int& resultCode)
{
    KVRServicesReturnedData record;
    int code = 0;
    if (!ActionCode(KVRServiceInterface::CheckUserStorage, QStringLiteral("kvrcloud/checkUserStorage.action"),
                    {{QStringLiteral("filesize"), QString::number(fileSize)}}, record, code))
        return false;
    // Written before the code is judged, so the caller can see why the check failed. A false
    // without a server answer leaves it unchanged.
    resultCode = code;
    // Every code except 0 and 9999 passes, not just 1. Zero also covers an answer without a
    // readable code.
    return code != 0 && code != 9999;
}

bool KVRCloudServiceTool::GetStorageInfo(KVRServicesReturnedData& record)
{
    return SucceedingAction(KVRServiceInterface::GetStorageinfo, QStringLiteral("userattribute/getStorageinfo.action"), {}, record);
}

bool KVRCloudServiceTool::GetUserInfo(KVRServicesReturnedData& record)
{
    return SucceedingAction(KVRServiceInterface::UserAttribute, QStringLiteral("userattribute/getUserInfo.action"), {}, record);
}

bool KVRCloudServiceTool::ShareNode(KVRShareInfo& share, const QStringList& guids)
{
    // Sharing options come from share itself, and only its shareCode is changed, after success.
    const FormFields form{{QStringLiteral("nodeIdStr"), GuidsWithCommas(guids)},
                          {QStringLiteral("sharelength"), share.shareLength},
                          {QStringLiteral("shareType"), share.shareType},
                          {QStringLiteral("shareObjectType"), share.shareObjectType}};
    KVRServicesReturnedData record;
    if (!SucceedingAction(KVRServiceInterface::ShareNodes, QStringLiteral("kvrcloud/shareNode.action"), form, record))
        return false;
    share.shareCode = record.shareCode;
    return true;
}

bool KVRCloudServiceTool::CreateQrCode(const QString& content, QPixmap& pixmap)
{
    // The answer is a picture and not JSON, so this request skips CloudAction and the record. An
    // answer that is no readable image, such as an error text, is refused by ReadImage.
    QNetworkReply* reply = PostForm(Server::Web, QStringLiteral("kvrcloud/createQrCode.action"),
                                    {{QStringLiteral("content"), content}, {QStringLiteral("qrCodeSize"), QStringLiteral("1000")}},
                                    KVROnlineSettings::RequestTimeOutMs());
    QImage image;
    if (!reply || !KVRCloudReplyReader::ReadImage(reply->readAll(), image))
        return false;
    // Converted into a local pixmap first, so the caller's one is replaced only by a usable
    // picture.
    QPixmap loaded = QPixmap::fromImage(image);
    if (loaded.isNull())
        return false;
    pixmap = loaded;
    return true;
}

// True whenever the server answered, even with a refusal, so callers must look at resultCode as
// well. The node list is replaced only when the reply brought nodes.
bool KVRCloudServiceTool::GetSharedContent(const QString& shareCode, QList<KVRResultData>& nodes, int& resultCode)
{
    KVRServicesReturnedData record;
    int code = 0;
    if (!ActionCode(KVRServiceInterface::GetSharedContent, QStringLiteral("kvrcloud/getShareContent.action"),
                    {{QStringLiteral("shareCode"), shareCode}}, record, code))
        return false;
    resultCode = code;
    if (!record.nodes.isEmpty()) {
        nodes = record.nodes;
    } else if (code == 1) {
        qDebug().noquote() << QStringLiteral("获取分享成功，但是分享数据为空！");
        // The code with which the server reports an unknown share.
        resultCode = 5;
    }
    return true;
}

bool KVRCloudServiceTool::AddShareData(const QStringList& guids, const QString& parentGuid, int& resultCode)
{
    KVRServicesReturnedData record;
    int code = 0;
    if (!ActionCode(KVRServiceInterface::InsertSharedData, QStringLiteral("kvrcloud/addShareData.action"),
                    {{QStringLiteral("nodeIdStr"), guids.join(QLatin1Char(','))}, {QStringLiteral("parentGuid"), parentGuid}},
                    record, code))
        return false;
    // Set before the result is judged: false with a new code is a refusal, while false with the
    // old one means that no answer came.
    resultCode = code;
    return code == 1;
}

bool KVRCloudServiceTool::GetMySharing(int pageIndex, KVRServicesReturnedData& record)
{
    return SucceedingAction(KVRServiceInterface::GetMySharing, QStringLiteral("kvrcloud/queryMyShare.action"),
                            {{QStringLiteral("pageIndex"), QString::number(pageIndex)}, {QStringLiteral("count"), QStringLiteral("9")}},
                            record);
}

bool KVRCloudServiceTool::CancelShare(const QString& shareCode)
{
    KVRServicesReturnedData record;
    return SucceedingAction(KVRServiceInterface::CancelSharing, QStringLiteral("kvrcloud/cancelShare.action"),
                            {{QStringLiteral("shareCode"), shareCode}}, record);
}

bool KVRCloudServiceTool::UploadCloudData(const QString& parentGuid, int nodeType, const KVRCloudPlotData& plot, QString& result)
{
    FormFields form{{QStringLiteral("folderstructure.parentGuid"), parentGuid},
                    {QStringLiteral("folderstructure.nodeName"), plot.featureName},
                    {QStringLiteral("folderstructure.nodeType"), QString::number(nodeType)}};
    // The plot's own keys follow the three folder keys, so a single post creates the node and
    // stores its feature. The feature name also serves as the node name.
    plot.AppendFormFields(form);
    KVRServicesReturnedData record;
    // The operation matters only for parsing: RenameNode has no case in ParseReplyBody, so just
    // message and code are read, which is all this request needs.
    if (!SucceedingAction(KVRServiceInterface::RenameNode, QStringLiteral("kvrcloud/uploadCloudData.action"), form, record))
        return false;
    // A fixed text for success; the server's reply is not passed on, and result stays unchanged on
    // failure.
    result = QStringLiteral("1");
    return true;
}

// Hands over the raw answer without judging it: true means only that a body arrived without a
// network error, so the caller must still read whether the login was accepted.
bool KVRCloudServiceTool::AccountLogin(const QString& account, const QString& password, QByteArray& answer)
{
    QNetworkReply* reply = PostForm(Server::ServiceApi, QStringLiteral("authcenter/api/login/v1.0.0/login"),
                                    {{QStringLiteral("account"), account}, {QStringLiteral("password"), password}},
                                    KVROnlineSettings::LoginTimeOutMs(), QByteArrayLiteral("kvr_client"));
    if (!reply || reply->error() != QNetworkReply::NoError)
        return false;
    answer = reply->readAll();
    return true;
}

bool KVRCloudServiceTool::LoginLegacy(const QString& account, const QString& password)
{
    QNetworkReply* reply = PostForm(Server::Web, QStringLiteral("LoginNew"),
                                    {{QStringLiteral("username"), account}, {QStringLiteral("password"), password}},
                                    KVROnlineSettings::LoginTimeOutMs());
    // The answer is plain text and not JSON, so it goes to the legacy check. The order of the
    // tests matters, since the body is read only from a reply that exists and has no error.
    return reply && reply->error() == QNetworkReply::NoError && KVRCloudReplyReader::IsLegacyLoginSuccess(reply->readAll());
}

bool KVRCloudServiceTool::GetLoginUserID(const QString& token, QString& userId)
{
    QString base;
    if (!BaseUrl(Server::ServiceApi, base))
        return false;
    // The token travels in the query, so it is percent-encoded: "a+b" is sent as "a%2Bb", where a
    // bare plus could be read as a space.
    const QByteArray address = base.toUtf8() + "usercenter/api/userinfo/v1.0.0/getLoginUserId?token=" +
                               QUrl::toPercentEncoding(token.toUtf8());
    // The address is already encoded, so it is taken through fromEncoded as it stands.
    QNetworkRequest request{QUrl::fromEncoded(address)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply* reply = Get(request, KVROnlineSettings::LoginTimeOutMs());
    if (!reply || reply->error() != QNetworkReply::NoError)
        return false;
    // Kept in a variable because the body can be read only once and the refusal branch needs it
    // again for the log.
    const QByteArray answer = reply->readAll();
    switch (KVRCloudReplyReader::ReadLoginUserId(answer, userId)) {
    case KVRCloudReplyReader::AnswerTaken:
        return true;
    case KVRCloudReplyReader::AnswerRefused:
        // Only a refusal is logged, with the token masked in case the server repeats it.
        qDebug().noquote() << QStringLiteral("GetLoginUserID返回异常信息：%1").arg(WithoutToken(answer, token));
        return false;
    default:
        return false;
    }
}

bool KVRCloudServiceTool::GetUserInfoEx(const QString& token, KVRServicesReturnedData& record)
{
    QString base;
    if (!BaseUrl(Server::ServiceApi, base))
        return false;
    QNetworkRequest request{QUrl(base + QStringLiteral("usercenter/api/userinfo/v1.0.0/getLoginUserInfo"))};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // This request carries the token in a header, where it needs no percent-encoding, unlike
    // GetLoginUserID.
    request.setRawHeader(QByteArrayLiteral("token"), token.toUtf8());
    QNetworkReply* reply = Get(request, KVROnlineSettings::RequestTimeOutMs());
    if (!reply || reply->error() != QNetworkReply::NoError)
        return false;
    const QByteArray answer = reply->readAll();
    // Fills only record.user; message and code of the record stay as they were, so the return
    // value is the sole sign of success.
    switch (KVRCloudReplyReader::ReadLoginUserInfo(answer, record.user)) {
    case KVRCloudReplyReader::AnswerTaken:
        return true;
    case KVRCloudReplyReader::AnswerRefused:
        qDebug().noquote() << WithoutToken(answer, token);
        return false;
    default:
        return false;
    }
}

} // namespace KVR
