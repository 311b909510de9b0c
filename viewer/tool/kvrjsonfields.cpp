/*
 * Parses JSON and copies optional string fields, leaving the caller's value untouched when a key
 * is missing or has another type, so defaults survive.
 */
#include "tool/kvrjsonfields.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace KVR {
namespace JsonFields {

bool Parse(const QByteArray& body, QJsonDocument& document)
{
    QJsonParseError error;
    document = QJsonDocument::fromJson(body, &error);
    return error.error == QJsonParseError::NoError;
}

void TakeText(const QJsonObject& obj, const QString& key, QString& out)
{
    const QJsonValue value = obj.value(key);
    if (value.isString())
        out = value.toString();
}

void TakeDecimalText(const QJsonObject& obj, const QString& key, int& out)
{
    const QJsonValue value = obj.value(key);
    if (!value.isString())
        return;
    // "12" gives 12, while the JSON number 12 and texts such as "12a" or "" leave out unchanged.
    bool ok = false;
    const int number = value.toString().toInt(&ok);
    if (ok)
        out = number;
}

} // namespace JsonFields
} // namespace KVR
