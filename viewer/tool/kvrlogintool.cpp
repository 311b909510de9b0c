/*
 * Sends a login through the cloud service tool and translates the JSON answer into a result and a
 * token. Login only decides whether an answer arrived; ReadLoginAnswer then interprets it without
 * touching the object. Both outputs keep the caller's values where the answer says nothing, so set
 * them before the call.
 */
#include "tool/kvrlogintool.h"

#include "tool/kvrcloudservicetool.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

namespace KVR {

KVRLoginTool::KVRLoginTool(QObject* parent)
    : QObject(parent)
    , m_pCloudServiceTool(new KVRCloudServiceTool(this))
{
}

KVRLoginTool::~KVRLoginTool() = default;

bool KVRLoginTool::Login(const QString& strAccount, const QString& strPassword, KVRLogInResult& result,
                         QString& strToken)
{
    QByteArray answer;
    if (!m_pCloudServiceTool->AccountLogin(strAccount, strPassword, answer))
        return false;
    ReadLoginAnswer(answer, result, strToken);
    return true;
}

void KVRLoginTool::ReadLoginAnswer(const QByteArray& answer, KVRLogInResult& result, QString& strToken)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(answer, &error);
    // An empty body is a parse error too and ends here, with the token untouched.
    if (error.error != QJsonParseError::NoError) {
        result = LogInServerError;
        return;
    }
    if (!document.isObject())
        return;
    const QJsonObject object = document.object();
    if (object.contains(QStringLiteral("code"))) {
        const QJsonValue code = object.value(QStringLiteral("code"));
        if (code.isDouble()) {
            // A fraction or a number beyond int is no code of the service: a refusal, never a success.
            const int nCode = code.toInt(-1);
            qDebug().noquote() << QStringLiteral("login code==%1").arg(nCode);
            result = nCode == 0 ? LogInSucceeded : nCode == 99999 ? LogInServerError : LogInRefused;
        } else {
            // A code that is not a JSON number counts as refused, so even the text "0" is no
            // success.
            result = LogInRefused;
        }
    }
    // A missing "data" becomes an empty object and then an undefined value, so the lookup needs no
    // checks between. The token is read whatever the code was; success must be judged by the
    // result.
    const QJsonValue token = object.value(QStringLiteral("data")).toObject().value(QStringLiteral("token"));
    if (token.isString())
        strToken = token.toString();
    const QJsonValue message = object.value(QStringLiteral("message"));
    if (message.isString())
        qDebug().noquote() << QStringLiteral(" login message==%1").arg(message.toString());
}

bool KVRLoginTool::GetLoginUserID(const QString& strToken, QString& strUserId)
{
    return m_pCloudServiceTool->GetLoginUserID(strToken, strUserId);
}

} // namespace KVR
