// A stateful stand-in for the cloud drive's web server and the account service API.
#pragma once

#include "loopbackhttpserver.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QStringList>

namespace TestSupport {

// How one action answers instead of its normal reply, until cleared.
struct FakeCloudScript
{
    enum class Kind { Status, Body, Delay, Never };

    Kind kind = Kind::Status;
    int status = 200;
    QByteArray body;
    int delayMs = 0;

    // This status with this body; the action changes nothing.
    static FakeCloudScript Status(int status, const QByteArray& body = QByteArray());
    // Status 200 with this body; the action changes nothing.
    static FakeCloudScript Body(const QByteArray& body);
    // The normal reply (and its effect), sent after delayMs.
    static FakeCloudScript Delay(int delayMs);
    // The normal effect, but the reply comes only after any test has given up.
    static FakeCloudScript Never();
};

// One user: the same login at the web server and the service API.
struct FakeCloudAccount
{
    QString account;
    QString password;
    QString userId; // the service API's id
    QString name;
    QString phone;
    QString email;
    QString company;
    QString province;
    QString city;
    QString district;
    qint64 totalSpace = 1073741824;
    qint64 usedSpace = 0;
};

// One node of the drive: a folder (types 1 and 3), a layer file (2) or a plot (4) with its fields.
struct FakeCloudNode
{
    QString guid;
    QString parentGuid; // a user's GUID for the user's root folder
    QString owner;      // the user's GUID
    QString name;
    int nodeType = 0;
    QJsonObject fields; // plot keys as the server sends them ("points", "featuretype", ...)
};

// Serves the cloud actions on its own loopback server, from state kept here: accounts, a node
// tree per user, shares with codes, login sessions (cookie) and service API tokens. Every cloud
// action needs the session cookie that "LoginNew" sets. The handlers run on the server thread;
// every member takes the same lock, so tests may call them at any time.
class FakeCloud
{
public:
    // Actions are named by their path below the base address.
    static const char* const kLogin;       // "LoginNew"
    static const char* const kApiLogin;    // "authcenter/api/login/v1.0.0/login"
    static const char* const kApiUserId;   // "usercenter/api/userinfo/v1.0.0/getLoginUserId"
    static const char* const kApiUserInfo; // "usercenter/api/userinfo/v1.0.0/getLoginUserInfo"
    static const char* const kUpload;      // "uploadFileData": a multipart post of one archive
    static const char* const kDownload;    // "downloafile/downloadFileData.action"
    // The result code of a cloud action without a session.
    static const int kNotLoggedIn = 401;

    FakeCloud();
    ~FakeCloud();

    FakeCloud(const FakeCloud&) = delete;
    FakeCloud& operator=(const FakeCloud&) = delete;

    // The base address of both servers, ending in "/".
    QString BaseUrl() const;
    LoopbackHttpServer& Server() { return m_server; }
    // Every action's path, without the leading "/".
    static QStringList Actions();

    // Adds a user; returns the user's GUID.
    QString AddAccount(const FakeCloudAccount& account);
    // Adds a node below parentGuid (a node or a user GUID) for the parent's owner; returns its GUID.
    QString AddNode(const QString& parentGuid, const QString& name, int nodeType, const QJsonObject& fields = QJsonObject());
    bool HasNode(const QString& guid) const;
    // A copy of the node; empty when there is none.
    FakeCloudNode Node(const QString& guid) const;
    // GUIDs of the node's children, in the order they were added.
    QStringList Children(const QString& guid) const;
    // Codes of the user's shares, oldest first.
    QStringList ShareCodes(const QString& userGuid) const;

    // The bytes the download action serves for the node (uploads register theirs too).
    void SetFileData(const QString& guid, const QByteArray& bytes);
    QByteArray FileData(const QString& guid) const;
    // How the download action sends: pieces and their delay, ranges honoured or ignored, the
    // connection cut after some body bytes. A delay script still applies on top.
    void SetDownloadOptions(const HttpRouteOptions& options);

    void SetScript(const QString& action, const FakeCloudScript& script);
    void ClearScript(const QString& action);

    // Requests of one action received so far, in arrival order.
    QList<HttpRequest> RequestsOf(const QString& action) const;
    // The pairs of a form body, decoded, in their order.
    static QList<QPair<QString, QString>> DecodeForm(const QByteArray& body);

private:
    struct Call;
    struct Share
    {
        QString code;
        QString owner;
        QStringList guids;
        int objectType = 0;
        QString shareType;
        QString shareLength;
    };
    typedef HttpResponse (FakeCloud::*Action)(const Call& call);

    void Route(const QString& action, int delayMs);
    HttpResponse Dispatch(const QString& action, const HttpRequest& request);

    HttpResponse LoginNew(const Call& call);
    HttpResponse ApiLogin(const Call& call);
    HttpResponse ApiUserId(const Call& call);
    HttpResponse ApiUserInfo(const Call& call);
    HttpResponse QueryRootNode(const Call& call);
    HttpResponse QueryChildNode(const Call& call);
    HttpResponse NewFolder(const Call& call);
    HttpResponse RemoveNode(const Call& call);
    HttpResponse UpdateNodeName(const Call& call);
    HttpResponse MoveNode(const Call& call);
    HttpResponse GetAllParentName(const Call& call);
    HttpResponse QueryLikeName(const Call& call);
    HttpResponse CheckUserStorage(const Call& call);
    HttpResponse GetStorageInfo(const Call& call);
    HttpResponse GetUserInfo(const Call& call);
    HttpResponse ShareNode(const Call& call);
    HttpResponse CreateQrCode(const Call& call);
    HttpResponse GetShareContent(const Call& call);
    HttpResponse AddShareData(const Call& call);
    HttpResponse QueryMyShare(const Call& call);
    HttpResponse CancelShare(const Call& call);
    HttpResponse UploadCloudData(const Call& call);
    HttpResponse UploadFileData(const Call& call);
    HttpResponse DownloadFileData(const Call& call);

    QString NewGuid(const char* prefix);
    QString AddNodeLocked(const QString& parentGuid, const QString& owner, const QString& name, int nodeType,
                          const QJsonObject& fields);
    bool Owns(const QString& userGuid, const QString& guid) const;
    bool IsFolder(const QString& guid) const;
    bool IsWithin(const QString& guid, const QString& ancestor) const;
    void RemoveLocked(const QString& guid);
    // Copies the node and its subtree below parentGuid; a name taken there gets "(1)" appended.
    QString CopyLocked(const QString& guid, const QString& parentGuid, const QString& owner);
    QJsonObject NodeJson(const FakeCloudNode& node) const;
    const Share* FindShare(const QString& code) const;

    mutable QMutex m_mutex;
    QHash<QString, FakeCloudScript> m_scripts; // by action
    QList<FakeCloudAccount> m_accounts;
    QStringList m_userGuids;              // parallel to m_accounts
    QHash<QString, QString> m_sessions;   // cookie value -> user GUID
    QHash<QString, QString> m_tokens;     // service API token -> user GUID
    QHash<QString, FakeCloudNode> m_nodes;
    QHash<QString, QStringList> m_children;
    QList<Share> m_shares;
    QHash<QString, QByteArray> m_files; // archive bytes by node GUID
    HttpRouteOptions m_downloadOptions;
    int m_serial = 0;
    // Last member: its thread stops first, before the state its handlers use goes away.
    LoopbackHttpServer m_server;
};

} // namespace TestSupport
