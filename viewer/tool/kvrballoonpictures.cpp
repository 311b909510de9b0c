/*
 * Builds and takes apart feature descriptions that carry a list of picture paths in the URL of a
 * picture page.
 */
#include "tool/kvrballoonpictures.h"

#include "ekfile.h"

namespace KVR {

const char* const kBalloonPictureMarker =
    "<![CDATA[<!-- <BALLOON><CONTENT_CX>800</CONTENT_CX><CONTENT_CY>600</CONTENT_CY>"
    "<CONTENT_TYPE>KVRA-link</CONTENT_TYPE><SHOW_MODE>balloonex</SHOW_MODE>-->";

bool IsBalloonPictureLink(const QString& description)
{
    return description.contains(QLatin1String(kBalloonPictureMarker), Qt::CaseInsensitive);
}

QString BalloonPictureDescription(const QString& paths)
{
    return QString::fromUtf8(kBalloonPictureMarker) + QString::fromUtf8(EKC::EKFile::GetModulePath("Common").Cstr()) +
           QStringLiteral("Resource/Page/pic_route.html?URL=") + paths + QStringLiteral("]]>");
}

QString BalloonPicturePaths(const QString& description)
{
    // The marker holds no "?", so the first one normally starts "?URL=". In
    // "x?URL=a.png;b\c.png;]]>" start is 6 and end is 19, which gives "a.png;b/c.png". A missing
    // ";" makes end -1 and is caught by the same test as one that comes too early.
    const int question = description.indexOf(QLatin1Char('?'));
    if (question < 0)
        return QString();
    const int start = question + 5;
    const int end = description.lastIndexOf(QLatin1Char(';'));
    if (end < start)
        return QString();
    QString paths = description.mid(start, end - start);
    paths.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return paths;
}

} // namespace KVR
