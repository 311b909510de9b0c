#pragma once

#include <QString>

class QByteArray;
class QJsonDocument;

class QJsonObject;

namespace KVR {

// Field readers for web-service answers that give numbers as texts: a value of another kind
// than the one asked for leaves the output as it was.
namespace JsonFields {

// document = body; false when the body is not JSON.
bool Parse(const QByteArray& body, QJsonDocument& document);
// out = obj[key] when that is a JSON text.
void TakeText(const QJsonObject& obj, const QString& key, QString& out);
// out = obj[key] read as a decimal integer when that is a JSON text holding one.
void TakeDecimalText(const QJsonObject& obj, const QString& key, int& out);

} // namespace JsonFields
} // namespace KVR
