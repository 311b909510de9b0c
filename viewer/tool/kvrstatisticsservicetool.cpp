/*
 * Turns usage records into JSON text and posts each one as a single form field. The three Save
 * methods differ in their path, form key and list of fields; they share JsonText for the text and
 * Post for the sending. No state is kept between calls, so they can come in any order.
 */
#include "tool/kvrstatisticsservicetool.h"

#include "model/kvrusagerecords.h"
#include "tool/kvronlinesettings.h"
#include "tool/kvrstartupinfotool.h"

#include <QNetworkRequest>
#include <QPair>
#include <QUrl>

#include <initializer_list>

namespace KVR {
namespace {

// The key is a bare pointer to a string literal and is written unescaped, so keys must not need
// JSON escaping.
typedef QPair<const char*, QString> Field;

// A JSON string's content: the server decodes the record as JSON, and targets are free text.
QString JsonEscaped(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"': escaped += QLatin1String("\\\""); break;
        case '\\': escaped += QLatin1String("\\\\"); break;
        case '\b': escaped += QLatin1String("\\b"); break;
        case '\f': escaped += QLatin1String("\\f"); break;
        case '\n': escaped += QLatin1String("\\n"); break;
        case '\r': escaped += QLatin1String("\\r"); break;
        case '\t': escaped += QLatin1String("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                escaped += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                escaped += c;
        }
    }
    return escaped;
}

// The record as the service expects it: every value a string, keys in this order (a JSON
// object class would sort them).
QString JsonText(std::initializer_list<Field> fields)
{
    QString json = QStringLiteral("{");
    for (const Field& field : fields) {
        // A size above 1 means a field already follows the brace, so the comma goes between fields
        // and not before the first.
        if (json.size() > 1)
            json += ',';
        json += '"' + QLatin1String(field.first) + "\":\"" + JsonEscaped(field.second) + '"';
    }
    return json + '}';
}

} // namespace

KVRStatisticsServiceTool::KVRStatisticsServiceTool(QObject* parent)
    : KVRWebTool(parent)
{
}

void KVRStatisticsServiceTool::SaveCloseLog(const KVRCloseLogInfo& info)
{
    // productType goes through QString::number because JsonText takes text values; a 3 is sent as
    // "3".
    Post(QStringLiteral("usercenter/api/userLog/v1.0.0/saveCloseLog"), "operationinfo",
        JsonText({{"userId", info.userId}, {"loginTimeStamp", info.loginTimeStamp},
            {"productType", QString::number(info.productType)}}));
}

void KVRStatisticsServiceTool::SaveOperationLog(const KVROperationLogInfo& info)
{
    Post(QStringLiteral("usercenter/api/userLog/v1.0.0/saveOperationLog"), "operationinfo",
        JsonText({{"userId", info.userId}, {"loginTimeStamp", info.loginTimeStamp}, {"menuCode", info.menuCode},
            {"status", info.status}, {"target", info.target}, {"productType", QString::number(info.productType)}}));
}

void KVRStatisticsServiceTool::SaveLoginLog(const KVRStartupInfo* pInfo)
{
    if (!pInfo)
        return;
    const KVRStartupInfo& info = *pInfo;
    Post(QStringLiteral("usercenter/api/userLog/v1.0.0/saveLoginLog"), "userlogininfo",
        JsonText({{"userId", info.userId}, {"loginTimeStamp", info.loginTimeStamp}, {"mac", info.mac},
            {"ip", info.ip}, {"os", info.os}, {"gpuNumber", QString::number(info.gpuNumber)},
            {"gpuVersion", info.gpuVersion}, {"gpuModel", info.gpuModel}, {"browser", info.browser},
            {"softVersion", info.softVersion}, {"engineVersion", info.engineVersion}, {"memory", info.memory},
            {"productType", QString::number(info.productType)}}));
}

void KVRStatisticsServiceTool::Post(const QString& strPath, const QByteArray& formKey, const QString& strJson)
{
    // The address is read anew for each record, so a changed setting applies from the next post
    // on.
    const QString base = KVROnlineSettings::ServiceApiBaseUrl();
    if (!HasBaseUrl(base, QStringLiteral("使用记录服务")))
        return;
    // The two parts are joined without a separator: the paths above start without a slash, so the
    // base address has to end with one.
    QNetworkRequest request{QUrl(base + strPath)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    // The body is the form key, an equals sign and the Base64 form of the JSON. Its bytes are in
    // the local 8-bit encoding, so what non-ASCII text becomes depends on the system's locale.
    StartPost(request, formKey + '=' + strJson.toLocal8Bit().toBase64());
}

} // namespace KVR
