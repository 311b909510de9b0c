/*
 * Reads a text list of points and computes the box around a set of points. ReadPointList decodes
 * the bytes, insists on the header line and passes the following lines to ParsePointListLine.
 * Lines that hold data are counted apart from those that make a point, so total minus the number
 * of points tells how many were rejected.
 */
#include "tool/kvrpointlist.h"

#include <QTextCodec>
#include <QVector>

#include <algorithm>

namespace KVR {

namespace {

void SplitInto(const QStringList& pieces, QChar separator, QStringList& out)
{
    for (const QString& piece : pieces)
        out += piece.split(separator, Qt::SkipEmptyParts);
}

bool ToNumber(const QString& field, double& value)
{
    bool ok = false;
    value = field.toDouble(&ok);
    return ok;
}

} // namespace

QStringList SplitPointListLine(const QString& line)
{
    // "116.3, 39.9;50 Gate" passes through three cuts and ends as "116.3", "39.9", "50" and
    // "Gate". Blanks separate too, so a name of two words takes two fields.
    const QStringList byComma = line.split(QLatin1Char(','), Qt::SkipEmptyParts);
    QStringList byBlank;
    SplitInto(byComma, QLatin1Char(' '), byBlank);
    QStringList fields;
    SplitInto(byBlank, QLatin1Char(';'), fields);
    return fields;
}

bool IsPointListHeader(const QStringList& fields)
{
    return fields.size() >= 2 && fields[0].compare(QLatin1String("Longitude"), Qt::CaseInsensitive) == 0 &&
           fields[1].compare(QLatin1String("Latitude"), Qt::CaseInsensitive) == 0;
}

KVRPointListLine ParsePointListLine(const QString& line)
{
    KVRPointListLine result;
    const QStringList fields = SplitPointListLine(line);
    if (fields.isEmpty())
        return result;
    result.counted = true;
    if (fields.size() < 2)
        return result;
    if (!ToNumber(fields[0], result.longitude) || !ToNumber(fields[1], result.latitude))
        return result;
    // Empty fields are dropped, not kept as gaps: in "116.3,39.9,,Gate" the name moves to third
    // place, fails as a number and leaves the line counted but unrecognised.
    if (fields.size() >= 3 && !ToNumber(fields[2], result.elevation))
        return result;
    if (fields.size() >= 4)
        result.name = fields[3];
    result.recognised = result.longitude >= -180.0 && result.longitude <= 180.0 && result.latitude >= -90.0 &&
                        result.latitude <= 90.0;
    return result;
}

QString DecodePointListText(const QByteArray& bytes)
{
    QTextCodec::ConverterState state;
    QTextCodec* utf8 = QTextCodec::codecForName("UTF-8");
    const QString text = utf8->toUnicode(bytes.constData(), bytes.size(), &state);
    // A single invalid sequence sends the whole text to GB18030.
    if (state.invalidChars == 0)
        return text;
    if (QTextCodec* gb = QTextCodec::codecForName("GB18030"))
        return gb->toUnicode(bytes);
    return text;
}

KVRPointList ReadPointList(const QByteArray& bytes)
{
    KVRPointList list;
    const QString text = DecodePointListText(bytes);
    const QVector<QStringRef> lines = text.splitRef(QLatin1Char('\n'));
    const auto lineAt = [&lines](int i) {
        const QStringRef line = lines[i];
        // Without this, the blank line of a file with CR LF endings would hold a "\r" and not end
        // the list.
        return line.endsWith(QLatin1Char('\r')) ? line.chopped(1).toString() : line.toString();
    };
    list.header = IsPointListHeader(SplitPointListLine(lineAt(0)));
    if (!list.header)
        return list;
    for (int i = 1; i < lines.size(); ++i) {
        const QString line = lineAt(i);
        if (line.isEmpty())
            break;
        KVRPointListLine parsed = ParsePointListLine(line);
        list.total += parsed.counted ? 1 : 0;
        if (parsed.recognised)
            list.points.push_back(std::move(parsed));
    }
    return list;
}

EKC::EKGeoBBox PointsLonLatBox(const std::vector<EKC::EKPoint3d>& points, double minZ, double maxZ)
{
    double west = 0.0, east = 0.0, south = 0.0, north = 0.0;
    for (size_t i = 0; i < points.size(); ++i) {
        const EKC::EKPoint3d& p = points[i];
        // The first point replaces the zeros; otherwise points at 116 and 117 would give a box
        // reaching west to 0.
        west = i ? std::min(west, p.x) : p.x;
        east = i ? std::max(east, p.x) : p.x;
        south = i ? std::min(south, p.y) : p.y;
        north = i ? std::max(north, p.y) : p.y;
    }
    EKC::EKGeoBBox box;
    box.SetValue(west, east, south, north, minZ, maxZ);
    return box;
}

} // namespace KVR
