/*
 * Turns reply bodies of the cloud servers into the viewer's own records. The JSON readers look up
 * one key in a parsed document and copy its fields through small helpers that differ in how they
 * treat a wrong type: some leave the field alone, others empty it. The two account readers parse
 * the body themselves, because they must tell broken JSON from a refusal by its code. ReadImage is
 * separate from all this and checks the size of a picture before decoding it. No state is kept
 * between calls.
 */
#include "tool/kvrcloudreplyreader.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <cmath>
#include <limits>

namespace KVR {

namespace {

bool IsSet(const QJsonValue& value)
{
    // A missing key reads as undefined and an explicit JSON null as null; both count as not set.
    return !value.isNull() && !value.isUndefined();
}

// The key's value when the document is an object holding it; undefined otherwise.
QJsonValue KeyValue(const QJsonDocument& document, const QString& key)
{
    if (!document.isObject())
        return QJsonValue(QJsonValue::Undefined);
    return document.object().value(key);
}

// The key's value as an object (empty for other values); false when the key is missing or null.
bool KeyObject(const QJsonDocument& document, const QString& key, QJsonObject& object)
{
    const QJsonValue value = KeyValue(document, key);
    if (!IsSet(value))
        return false;
    // A value of another type gives an empty object and still true, so the caller goes on and
    // finds no fields to take.
    object = value.toObject();
    return true;
}

bool IsIntegral(double value)
{
    // The finiteness test is needed because floor of an infinity equals the infinity itself.
    return std::isfinite(value) && std::floor(value) == value;
}

// An integral number in decimal; numbers with a fraction (and non-numbers) give "0".
QString IntegerText(double value)
{
    if (!IsIntegral(value))
        return QStringLiteral("0");
    // 2^63 itself is the first value that does not fit.
    if (std::fabs(value) < 9223372036854775808.0)
        return QString::number(qint64(value));
    return QString::number(value, 'f', 0);
}

int IntegerValue(double value)
{
    // Zero stands for whatever does not fit: 2.5 and 3000000000 both give 0, and 7.0 gives 7.
    if (!IsIntegral(value) || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return 0;
    return int(value);
}

// Keeps the field's earlier value when the key is missing or not a string; AnyText below empties
// it for a non-string instead.
void TextWhenString(const QJsonObject& object, const QString& key, QString& field)
{
    const QJsonValue value = object.value(key);
    if (value.isString())
        field = value.toString();
}

// A number sent as a JSON string is not taken: the field changes only for a real JSON number.
void IntegerWhenNumber(const QJsonObject& object, const QString& key, QString& field)
{
    const QJsonValue value = object.value(key);
    if (value.isDouble())
        field = IntegerText(value.toDouble());
}

void IntegerWhenNumber(const QJsonObject& object, const QString& key, int& field)
{
    const QJsonValue value = object.value(key);
    if (value.isDouble())
        field = IntegerValue(value.toDouble());
}

// Keeps fractions, unlike IntegerWhenNumber: 2.5 gives "2.5" here and "0" there. Six significant
// digits are written.
void GeneralNumber(const QJsonObject& object, const QString& key, QString& field)
{
    const QJsonValue value = object.value(key);
    if (value.isDouble())
        field = QString::number(value.toDouble(), 'g', 6);
}

// Strings unchanged, any other non-null value as empty text.
void AnyText(const QJsonObject& object, const QString& key, QString& field)
{
    const QJsonValue value = object.value(key);
    if (IsSet(value))
        field = value.isString() ? value.toString() : QString();
}

// The expected JSON type is fixed for each key: scales, line width and font size must come as
// strings, while the node type, altitude mode and line type must come as numbers. A key of the
// other type leaves the field at its default.
KVRResultData ReadNode(const QJsonObject& object)
{
    KVRResultData node;
    TextWhenString(object, QStringLiteral("guid"), node.guid);
    TextWhenString(object, QStringLiteral("nodeName"), node.nodeName);
    IntegerWhenNumber(object, QStringLiteral("nodeType"), node.nodeType);
    TextWhenString(object, QStringLiteral("parentGuid"), node.parentGuid);
    IntegerWhenNumber(object, QStringLiteral("featuretype"), node.featureType);
    TextWhenString(object, QStringLiteral("iconscale"), node.iconScale);
    TextWhenString(object, QStringLiteral("textscale"), node.textScale);
    IntegerWhenNumber(object, QStringLiteral("altitudemode"), node.altitudeMode);
    TextWhenString(object, QStringLiteral("featureName"), node.featureName);
    TextWhenString(object, QStringLiteral("featureText"), node.featureText);
    TextWhenString(object, QStringLiteral("points"), node.points);
    TextWhenString(object, QStringLiteral("bhremark"), node.remark);
    TextWhenString(object, QStringLiteral("iconurl"), node.iconUrl);
    TextWhenString(object, QStringLiteral("fillcolor"), node.fillColor);
    TextWhenString(object, QStringLiteral("outcolor"), node.outColor);
    TextWhenString(object, QStringLiteral("font"), node.font);
    TextWhenString(object, QStringLiteral("linewidth"), node.lineWidth);
    GeneralNumber(object, QStringLiteral("linetype"), node.lineType);
    TextWhenString(object, QStringLiteral("fontsize"), node.fontSize);
    GeneralNumber(object, QStringLiteral("childfoldercount"), node.childFolderCount);
    return node;
}

KVRShareInfo ReadShare(const QJsonObject& object)
{
    KVRShareInfo share;
    const QJsonValue info = object.value(QStringLiteral("shareInfo"));
    // A share without "shareInfo" is still returned, with its content but without code and type
    // from the reply.
    if (IsSet(info)) {
        const QJsonObject infoObject = info.toObject();
        TextWhenString(infoObject, QStringLiteral("shareCode"), share.shareCode);
        IntegerWhenNumber(infoObject, QStringLiteral("shareObjectType"), share.shareObjectType);
    }
    const QJsonArray content = object.value(QStringLiteral("shareContent")).toArray();
    share.shareContent.reserve(content.size());
    for (const QJsonValue& element : content) {
        // An element that is no object becomes an empty one and still adds a node, so the list
        // stays as long as the array; ReadNodes skips such elements instead.
        const QJsonObject nodeObject = element.toObject();
        KVRResultData node;
        AnyText(nodeObject, QStringLiteral("nodeName"), node.nodeName);
        AnyText(nodeObject, QStringLiteral("guid"), node.guid);
        IntegerWhenNumber(nodeObject, QStringLiteral("nodeType"), node.nodeType);
        share.shareContent.append(node);
    }
    return share;
}

// The error is asked for because a failed parse yields a null document, which isObject alone could
// not tell from valid JSON that is an array.
bool ParseJson(const QByteArray& body, QJsonDocument& document)
{
    QJsonParseError error;
    document = QJsonDocument::fromJson(body, &error);
    return error.error == QJsonParseError::NoError;
}

} // namespace

QJsonDocument KVRCloudReplyReader::Parse(const QByteArray& body)
{
    // Through the text, as the servers' bodies are read: broken UTF-8 becomes replacement characters.
    return QJsonDocument::fromJson(QString::fromUtf8(body).toUtf8());
}

void KVRCloudReplyReader::ReadNodes(const QJsonDocument& document, const QString& key, QList<KVRResultData>& nodes, NodeMode mode)
{
    const QJsonValue value = KeyValue(document, key);
    if (!IsSet(value))
        return;
    // Object mode appends a node whenever the key is set, even if the value has no "guid"; the
    // node's guid is then empty.
    if (mode == NodeObject) {
        KVRResultData node;
        TextWhenString(value.toObject(), QStringLiteral("guid"), node.guid);
        nodes.append(node);
        return;
    }
    if (mode != NodeArray)
        return;
    const QJsonArray elements = value.toArray();
    // Reserves for the nodes already in the list plus the new ones, since the readers append and
    // do not clear.
    nodes.reserve(nodes.size() + elements.size());
    for (const QJsonValue& element : elements)
        if (element.isObject())
            nodes.append(ReadNode(element.toObject()));
}

void KVRCloudReplyReader::ReadUser(const QJsonDocument& document, const QString& key, KVRCloudUserInfo& user)
{
    QJsonObject object;
    if (!KeyObject(document, key, object))
        return;
    AnyText(object, QStringLiteral("GUID"), user.guid);
    AnyText(object, QStringLiteral("phone"), user.phone);
    AnyText(object, QStringLiteral("invitationCode"), user.invitationCode);
    AnyText(object, QStringLiteral("username"), user.userName);
    AnyText(object, QStringLiteral("email"), user.email);
    AnyText(object, QStringLiteral("headImage"), user.headImage);
    AnyText(object, QStringLiteral("name"), user.name);
    AnyText(object, QStringLiteral("regiDate"), user.regiDate);
    AnyText(object, QStringLiteral("industry"), user.industry);
    // The server writes its empty values so.
    if (object.value(QStringLiteral("address")) != QJsonValue(QStringLiteral("nullnullnull")))
        AnyText(object, QStringLiteral("address"), user.address);
    if (object.value(QStringLiteral("company")) != QJsonValue(QStringLiteral("null")))
        AnyText(object, QStringLiteral("company"), user.company);
    IntegerWhenNumber(object, QStringLiteral("totalSpace"), user.totalSpace);
    IntegerWhenNumber(object, QStringLiteral("usedSpace"), user.usedSpace);
    GeneralNumber(object, QStringLiteral("points"), user.points);
    GeneralNumber(object, QStringLiteral("invitationCodeUsedTimes"), user.invitationCodeUsedTimes);
}

void KVRCloudReplyReader::ReadStorage(const QJsonDocument& document, const QString& key, KVRCloudStorage& storage)
{
    QJsonObject object;
    if (!KeyObject(document, key, object))
        return;
    IntegerWhenNumber(object, QStringLiteral("totalSpace"), storage.totalSpace);
    IntegerWhenNumber(object, QStringLiteral("usedSpace"), storage.usedSpace);
}

void KVRCloudReplyReader::ReadShares(const QJsonDocument& document, const QString& key, QList<KVRShareInfo>& shares)
{
    const QJsonValue value = KeyValue(document, key);
    if (!IsSet(value))
        return;
    const QJsonArray elements = value.toArray();
    shares.reserve(shares.size() + elements.size());
    for (const QJsonValue& element : elements)
        shares.append(ReadShare(element.toObject()));
}

void KVRCloudReplyReader::ReadText(const QJsonDocument& document, const QString& key, QString& text)
{
    const QJsonValue value = KeyValue(document, key);
    // Numbers are tested first because the last branch would turn them into empty text. A result
    // code sent as 1 or as "1" thus gives the same text.
    if (value.isDouble())
        text = IntegerText(value.toDouble());
    else if (IsSet(value))
        text = value.isString() ? value.toString() : QString();
}

bool KVRCloudReplyReader::IsLegacyLoginSuccess(const QByteArray& body)
{
    const QString text = QString::fromUtf8(body);
    // Without a "#" the section is the whole text, so "SUCCESS" and "success#abc" both pass, but
    // "successful" does not.
    return text.section(QLatin1Char('#'), 0, 0).compare(QLatin1String("success"), Qt::CaseInsensitive) == 0;
}

KVRCloudReplyReader::AccountAnswer KVRCloudReplyReader::ReadLoginUserId(const QByteArray& body, QString& userId)
{
    QJsonDocument document;
    if (!ParseJson(body, document))
        return AnswerInvalid;
    if (!document.isObject())
        return AnswerTaken;
    const QJsonObject object = document.object();
    const QJsonValue code = object.value(QStringLiteral("code"));
    // The code must be present and the number 0; a missing code or the string "0" counts as
    // refused. ReadLoginUserInfo is more lenient.
    if (!code.isDouble() || code.toDouble() != 0.0)
        return AnswerRefused;
    const QJsonValue data = object.value(QStringLiteral("data"));
    // A missing or non-string "data" leaves userId as it was, yet the answer still counts as
    // taken.
    if (data.isString())
        userId = data.toString();
    return AnswerTaken;
}

KVRCloudReplyReader::AccountAnswer KVRCloudReplyReader::ReadLoginUserInfo(const QByteArray& body, KVRCloudUserInfo& user)
{
    QJsonDocument document;
    if (!ParseJson(body, document))
        return AnswerInvalid;
    if (!document.isObject())
        return AnswerTaken;
    const QJsonObject object = document.object();
    const QJsonValue code = object.value(QStringLiteral("code"));
    // Only a numeric code other than 0 refuses; an answer without a code goes on to its "data".
    if (code.isDouble() && code.toDouble() != 0.0)
        return AnswerRefused;
    const QJsonValue dataValue = object.value(QStringLiteral("data"));
    if (dataValue.isUndefined())
        return AnswerTaken;
    const QJsonObject data = dataValue.toObject();
    TextWhenString(data, QStringLiteral("loginName"), user.name);
    TextWhenString(data, QStringLiteral("photo"), user.headImage);
    TextWhenString(data, QStringLiteral("mobile"), user.phone);
    TextWhenString(data, QStringLiteral("email"), user.email);
    TextWhenString(data, QStringLiteral("orgName"), user.company);
    TextWhenString(data, QStringLiteral("provinceName"), user.address);
    // City and district are appended to the province stored just before, so the order of these
    // steps makes the address: "A", "B" and "C" give "ABC".
    for (const char* key : {"cityName", "districtName"}) {
        const QJsonValue part = data.value(QLatin1String(key));
        if (part.isString())
            user.address += part.toString();
    }
    return AnswerTaken;
}

bool KVRCloudReplyReader::ReadImage(const QByteArray& body, QImage& image, qint64 maxPixels)
{
    QBuffer buffer;
    buffer.setData(body);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    QImageReader reader(&buffer);
    // The buffer has no file name to go by, so the format is found from the bytes.
    reader.setDecideFormatFromContent(true);
    // Formats that cannot tell their size before decoding are refused with the oversized ones.
    const QSize size = reader.size();
    // The size comes from the header, so an oversized picture is refused before memory for its
    // pixels is needed. The product is taken in 64 bits, since 65536 by 65536 would overflow an
    // int. With the default limit, 8192 by 8192 still passes.
    if (!size.isValid() || qint64(size.width()) * qint64(size.height()) > maxPixels)
        return false;
    // Decoded into a local image, so the caller's image stays unchanged when reading fails
    // partway.
    QImage decoded;
    if (!reader.read(&decoded) || decoded.isNull())
        return false;
    image = decoded;
    return true;
}

} // namespace KVR
