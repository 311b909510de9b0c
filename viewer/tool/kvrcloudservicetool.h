#pragma once

#include "tool/kvrresultdata.h"
#include "tool/kvrwebtool.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QNetworkAccessManager;
class QNetworkRequest;
class QPixmap;

namespace KVR {

struct KVRCloudPlotData;

// Which operation a web server reply answers, and so which keys its parse reads besides the
// envelope ("resultCode", "resultMsg").
enum class KVRServiceInterface {
    GetRootNodeStruct = 0,      // "rootNode"
    GetChildNodeStruct = 1,     // "datas"
    NewFolder = 2,              // "nodeId"
    DeleteNode = 3,
    ShareNodes = 4,             // "shareCode"
    RenameNode = 5,
    UserAttribute = 6,          // "userInfo"
    GetSharedContent = 7,       // "datas"
    CheckUserStorage = 8,
    GetStorageinfo = 9,         // "storageinfo"
    GetMySharing = 10,          // "count", then "datas" as shares
    CancelSharing = 11,
    InsertSharedData = 12,
    MoveNodes = 13,
    QueryChiledLikeNodeName = 14, // "datas"
    GetAllParent = 15           // "datas"
};

// Everything a web server reply can carry; filled by one parse, then read by the caller.
struct KVRServicesReturnedData
{
    QList<KVRResultData> nodes; // "rootNode" (one node) or "datas"
    QString nodeId;             // "nodeId"; the root node's GUID for GetRootNodeStruct
    QString resultCode;
    QString resultMsg;
    QString shareCode;
    KVRCloudUserInfo user;      // "userInfo"; the user centre's profile
    KVRCloudStorage storage;    // "storageinfo"
    QString count;
    QList<KVRShareInfo> shares; // "datas" of GetMySharing
};

// Client of the cloud drive's web server (form posts that the login cookie of this tool's
// manager authorises) and of the account service API (token requests). Every call waits for
// its reply, returns false on no reply, a time-out or a failure code, and then leaves its
// outputs as they were unless said otherwise. An empty base address fails every call at once.
class KVRCloudServiceTool : public KVRWebTool
{
    Q_OBJECT

public:
    explicit KVRCloudServiceTool(QObject* parent = nullptr);
    ~KVRCloudServiceTool() override;

    // The manager that holds the web server's login cookie; helpers that act as the logged-in
    // user send through it. The tool keeps ownership.
    QNetworkAccessManager* GetNetworkManager() const;

    // Reads the current reply into record; a missing reply or a network error (logged) leaves it as it was.
    void ParseServicesReturnedData(KVRServiceInterface operation, KVRServicesReturnedData& record);
    // The same on a reply body.
    static void ParseReplyBody(KVRServiceInterface operation, const QByteArray& body, KVRServicesReturnedData& record);

    // Folders and nodes.
    bool GetRootNode(QString& rootGuid);
    // nodes is replaced by the folder's children, in server order.
    bool GetChildNode(const QString& folderGuid, QList<KVRResultData>& nodes);
    // The children of a folder inside a share; an empty password is not sent.
    bool GetSharedChildNode(const QString& folderGuid, QList<KVRResultData>& nodes, const QString& shareCode,
                            const QString& sharePassword);
    // The user's root (kind 1), layer (2) or plot (3) folder below parentGuid.
    bool CreateFolder(const QString& parentGuid, QString& newGuid, KVRCloudNodeType kind);
    // folder gives the name and node type; its GUID becomes the new folder's.
    bool NewFolder(const QString& parentGuid, KVRResultData& folder);
    bool DeleteNode(const QStringList& guids);
    bool RenameNode(const QString& guid, const QString& name);
    bool MoveNode(const QStringList& guids, const QString& newParentGuid);
    // The next four and GetMySharing parse into the caller's record, whatever the result code.
    bool GetAllParentName(const QString& guid, KVRServicesReturnedData& record);
    bool QueryChildLikeNodeName(KVRCloudSearchParam param, KVRServicesReturnedData& record);

    // Storage and account attributes. resultCode is handed out whenever a reply arrived: 1 the
    // file fits, another code but 0 and 9999 it does not (still true).
    bool CheckUserStorage(qint64 fileSize, int& resultCode);
    bool GetStorageInfo(KVRServicesReturnedData& record);
    bool GetUserInfo(KVRServicesReturnedData& record);

    // Shares. share gives length, type and object type; its code becomes the new share's.
    bool ShareNode(KVRShareInfo& share, const QStringList& guids);
    bool CreateQrCode(const QString& content, QPixmap& pixmap);
    // True whenever a reply arrived; resultCode 1 with nodes read, 5 for an empty share, else the server's code.
    bool GetSharedContent(const QString& shareCode, QList<KVRResultData>& nodes, int& resultCode);
    // resultCode is handed out whenever a reply arrived; true for 1.
    bool AddShareData(const QStringList& guids, const QString& parentGuid, int& resultCode);
    // Page pageIndex (from 1) of nine of the user's shares, and their total count.
    bool GetMySharing(int pageIndex, KVRServicesReturnedData& record);
    bool CancelShare(const QString& shareCode);

    // One plot below parentGuid; result becomes "1".
    bool UploadCloudData(const QString& parentGuid, int nodeType, const KVRCloudPlotData& plot, QString& result);

    // Account service login: answer is the whole body, for the login tool to read.
    bool AccountLogin(const QString& account, const QString& password, QByteArray& answer);
    // Web server login: on success the manager holds the login cookie.
    bool LoginLegacy(const QString& account, const QString& password);
    bool GetLoginUserID(const QString& token, QString& userId);
    // The user centre's profile into record.user.
    bool GetUserInfoEx(const QString& token, KVRServicesReturnedData& record);

private:
    typedef QList<QPair<QString, QString>> FormFields;
    enum class Server { Web, ServiceApi };

    // The server's base address; false, with one log line, when it is not set.
    static bool BaseUrl(Server server, QString& baseUrl);
    // Posts the form and waits; the reply when one arrived in time, else null.
    QNetworkReply* PostForm(Server server, const QString& path, const FormFields& form, int timeOutMs,
                            const QByteArray& userAgent = QByteArray());
    QNetworkReply* Get(const QNetworkRequest& request, int timeOutMs);
    // A web server action parsed into record; false when no reply arrived.
    bool CloudAction(KVRServiceInterface operation, const QString& path, const FormFields& form,
                     KVRServicesReturnedData& record);
    // A web server action whose success is result code 1.
    bool SucceedingAction(KVRServiceInterface operation, const QString& path, const FormFields& form,
                          KVRServicesReturnedData& record);
    // The result code of an action whose reply arrived without a network error; false otherwise.
    bool ActionCode(KVRServiceInterface operation, const QString& path, const FormFields& form,
                    KVRServicesReturnedData& record, int& resultCode);
};

} // namespace KVR
