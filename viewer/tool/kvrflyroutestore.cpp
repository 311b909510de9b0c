/*
 * Converts flight routes to and from XML and keeps each in a file of its own. Saving builds the
 * whole document in memory and passes the bytes to a replacing write; loading reads a file whole
 * and parses it in one forward pass. The nested read functions share one stream reader, and each
 * consumes tokens up to the end tag it stops at, so its caller resumes right behind that tag.
 * Damage does not stop a load: what was parsed is kept and the path is reported as suspect.
 */
#include "tool/kvrflyroutestore.h"

#include "tool/kvrfiletool.h"

#include "ekfile.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace KVR {

namespace {

QString Number(double value)
{
    return QString::number(value, 'g', 6);
}

// Reads a Camera element's children up to its first end tag; false when the data ends first.
bool ReadCamera(QXmlStreamReader& reader, EKC::EKCameraState& camera)
{
    // Values are gathered in a local state, so the caller's camera stays as it was when the data
    // ends early.
    EKC::EKCameraState state;
    while (!reader.atEnd()) {
        reader.readNext();
        // readElementText consumes the end tag of the child it reads, so an end tag seen here
        // belongs to the camera itself or to a child whose name is not handled below.
        if (reader.isEndElement()) {
            camera = state;
            return true;
        }
        if (!reader.isStartElement())
            continue;
        // The name refers to the reader's own storage and is compared before readElementText moves
        // the reader on. Text that is no number converts to 0 without an error.
        const QStringRef name = reader.name();
        if (name == QLatin1String("AltitudeMode"))
            state.m_nAltitudeMode = reader.readElementText().toInt();
        else if (name == QLatin1String("Distance"))
            state.m_dDistance = reader.readElementText().toDouble();
        else if (name == QLatin1String("Altitude"))
            state.m_dAltitude = reader.readElementText().toDouble();
        else if (name == QLatin1String("Latitude"))
            state.m_dLatitude = reader.readElementText().toDouble();
        else if (name == QLatin1String("Longitude"))
            state.m_dLongitude = reader.readElementText().toDouble();
        else if (name == QLatin1String("Heading"))
            state.m_dHeading = reader.readElementText().toDouble();
        else if (name == QLatin1String("Tilt"))
            state.m_dTilt = reader.readElementText().toDouble();
    }
    return false;
}

// Reads a ViewPoint element up to its first end tag and appends it; one cut off by the end of
// the data is dropped.
void ReadViewPoint(QXmlStreamReader& reader, FlyRouteFile& route)
{
    // Children missing from the file leave the defaults, for example a duration of 0.
    FlyRouteViewPoint point;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isEndElement()) {
            route.lstViewPoints.append(point);
            return;
        }
        if (!reader.isStartElement())
            continue;
        // A camera that the end of the data cuts off makes ReadCamera return false, and the point
        // is then left without being appended.
        const QStringRef name = reader.name();
        if (name == QLatin1String("Duration"))
            point.fDuration = reader.readElementText().toFloat();
        else if (name == QLatin1String("PointName"))
            point.strPointName = reader.readElementText();
        else if (name == QLatin1String("Camera") && !ReadCamera(reader, point.cameraState))
            return;
    }
}

// The route in the bytes; suspect when the XML is damaged or is no FlyRoute with a RouteName.
FlyRouteFile ReadFlyRoute(const QByteArray& bytes, const QString& path, bool& suspect)
{
    // The path is set before parsing, so even a route from a damaged file knows where it came
    // from.
    FlyRouteFile route;
    route.strFilePath = path;
    QXmlStreamReader reader(bytes);
    QString root;
    bool named = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        // Only the first start element is the root. Its name is copied because the reader's
        // reference does not outlast the next read.
        if (root.isNull())
            root = reader.name().toString();
        // The search ignores depth, so a repeated RouteName replaces the earlier one.
        if (reader.name().compare(QLatin1String("RouteName"), Qt::CaseInsensitive) == 0) {
            route.strRouteName = reader.readElementText();
            named = true;
        } else if (reader.name().compare(QLatin1String("ViewPoint"), Qt::CaseInsensitive) == 0) {
            ReadViewPoint(reader, route);
        }
    }
    // An empty RouteName element still counts as named, so a route saved without a name is not
    // suspect. An empty file is, because the reader reports a premature end.
    suspect = reader.hasError() || root != QLatin1String("FlyRoute") || !named;
    return route;
}

// A file-name part that stays one name inside the folder.
QString SafeFileNamePart(const QString& text)
{
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    QString safe = text;
    for (QChar& c : safe) {
        if (c.category() == QChar::Other_Control || forbidden.contains(c))
            c = QLatin1Char('_');
    }
    // Dots are counted after the replacement: "../x" first becomes ".._x" and then "_x". A name
    // made only of dots gives an empty part, and the file name then starts with the "-" before the
    // time.
    int dots = 0;
    while (dots < safe.size() && safe.at(dots) == QLatin1Char('.'))
        ++dots;
    return safe.mid(dots);
}

} // namespace

QString GetFlyRouteFolder()
{
    return QString::fromUtf8(EKC::EKFile::GetSystemAppDataPath().Cstr()) + QStringLiteral("/Orvanta/Temp/Animation/");
}

// The milliseconds keep routes of the same name apart, provided their times differ.
QString NewFlyRoutePath(const QString& strRouteName, const QDateTime& time)
{
    return GetFlyRouteFolder() + SafeFileNamePart(strRouteName) + QLatin1Char('-') +
           time.toString(QStringLiteral("yyyyMMddhhmmsszzz")) + QStringLiteral(".zsf");
}

QByteArray FlyRouteDocument(const FlyRouteFile& route)
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("FlyRoute"));
    writer.writeTextElement(QStringLiteral("RouteName"), route.strRouteName);
    for (const FlyRouteViewPoint& point : route.lstViewPoints) {
        const EKC::EKCameraState& camera = point.cameraState;
        writer.writeStartElement(QStringLiteral("ViewPoint"));
        // Six digits also hide the rounding of the float: 0.1f widened to double is 0.10000000149,
        // yet "0.1" is written.
        writer.writeTextElement(QStringLiteral("Duration"), Number(double(point.fDuration)));
        writer.writeTextElement(QStringLiteral("PointName"), point.strPointName);
        writer.writeStartElement(QStringLiteral("Camera"));
        writer.writeTextElement(QStringLiteral("AltitudeMode"), QString::number(camera.m_nAltitudeMode));
        writer.writeTextElement(QStringLiteral("Distance"), Number(camera.m_dDistance));
        writer.writeTextElement(QStringLiteral("Altitude"), Number(camera.m_dAltitude));
        writer.writeTextElement(QStringLiteral("Latitude"), Number(camera.m_dLatitude));
        writer.writeTextElement(QStringLiteral("Longitude"), Number(camera.m_dLongitude));
        writer.writeTextElement(QStringLiteral("Heading"), Number(camera.m_dHeading));
        writer.writeTextElement(QStringLiteral("Tilt"), Number(camera.m_dTilt));
        writer.writeEndElement();
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    bytes.append('\n');
    return bytes;
}

bool SaveFlyRoute(const FlyRouteFile& route)
{
    // A route that was never saved has no path and is refused, so the caller must assign one
    // first, for example from NewFlyRoutePath. The folder made here is the standard one, even if
    // strFilePath points elsewhere.
    if (route.strFilePath.isEmpty() || !QDir().mkpath(GetFlyRouteFolder()))
        return false;
    const QByteArray bytes = FlyRouteDocument(route);
    return EKC::EKFile::WriteReplacing(EKC::EKString(route.strFilePath.toUtf8().constData()), bytes.constData(),
                                       size_t(bytes.size()));
}

void LoadFlyRoutes(QList<FlyRouteFile>& routes, QStringList* pSuspectFiles)
{
    QStringList paths;
    KVRFileTool::GetFileList(GetFlyRouteFolder(), QStringList{QStringLiteral("*.zsf")}, paths);
    LoadFlyRouteFiles(paths, routes, pSuspectFiles);
}

void LoadFlyRouteFiles(const QStringList& paths, QList<FlyRouteFile>& routes, QStringList* pSuspectFiles)
{
    for (const QString& path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            if (pSuspectFiles)
                pSuspectFiles->append(path);
            continue;
        }
        const QByteArray bytes = file.readAll();
        file.close();
        bool suspect = false;
        // The route is appended even when suspect, so a damaged file can show up in both lists,
        // whereas one that failed to open shows up only among the suspects.
        routes.append(ReadFlyRoute(bytes, path, suspect));
        if (suspect && pSuspectFiles)
            pSuspectFiles->append(path);
    }
}

} // namespace KVR
