#pragma once

#include <QObject>
#include <QString>

namespace KVR {

class KVRCloudServiceTool;

// Outcome of a login as the dialogs store it in an int. 2 is reserved and never produced.
enum KVRLogInResult {
    LogInNone = 0,
    LogInSucceeded = 1,
    LogInUserUnknown = 3,
    LogInRefused = 4,
    LogInServerError = 5,
    LogInTimedOut = 6
};

// Logs an account in at the account service and maps the answer to a result and a token.
class KVRLoginTool : public QObject
{
    Q_OBJECT

public:
    // The cloud service tool that sends the requests is a child of this tool.
    explicit KVRLoginTool(QObject* parent = nullptr);
    ~KVRLoginTool() override;

    // True when the service answered with a body, whatever it holds; result and token then take
    // what the answer decides. False (nothing touched) on no reply, a time-out or a network error.
    bool Login(const QString& strAccount, const QString& strPassword, KVRLogInResult& result, QString& strToken);
    // The id of the user the token belongs to.
    bool GetLoginUserID(const QString& strToken, QString& strUserId);

    // Reads an answer body into result and token, as Login does.
    static void ReadLoginAnswer(const QByteArray& answer, KVRLogInResult& result, QString& strToken);

private:
    KVRCloudServiceTool* m_pCloudServiceTool;
};

} // namespace KVR
