#include "tool/kvrroutelinepoints.h"

#include <QStringList>

namespace KVR {

std::vector<EKC::EKPoint3d> ReadRouteLinePoints(const QString& strLine)
{
    // The empty element after a closing ";" is skipped like any other that is not a point, so
    // a line written without the closing ";" keeps its last point.
    const QStringList parts = strLine.split(QLatin1Char(';'));
    std::vector<EKC::EKPoint3d> points;
    points.reserve(size_t(parts.size()));
    for (const QString& part : parts) {
        bool okLon = false;
        bool okLat = false;
        const double lon = part.section(QLatin1Char(','), 0, 0).toDouble(&okLon);
        const double lat = part.section(QLatin1Char(','), 1, 1).toDouble(&okLat);
        if (okLon && okLat)
            points.emplace_back(lon, lat, 0.0);
    }
    return points;
}

} // namespace KVR
