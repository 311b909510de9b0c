/*
 * Scans a text for characters that would break up a CSV line and builds a quoted copy only if it
 * finds one.
 */
#include "tool/kvrcsvfield.h"

namespace KVR {

QString CsvField(const QString& text)
{
    bool quote = false;
    for (const QChar c : text) {
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            quote = true;
            break;
        }
    }
    if (!quote)
        return text;
    QString field;
    // Room for the enclosing quotes and two doubled ones; more just makes the string grow.
    field.reserve(text.size() + 4);
    field += QLatin1Char('"');
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            field += QLatin1Char('"');
        field += c;
    }
    field += QLatin1Char('"');
    return field;
}

} // namespace KVR
