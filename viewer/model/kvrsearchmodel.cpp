/*
 * Runs place searches against two web map services and moves the globe to what they find. A search
 * builds its request area from the camera's view, calls the service tool synchronously and emits
 * one result signal. Results with GCJ-02 coordinates can then be converted to WGS84 in place,
 * after which the fly methods frame a bound text, features or a list of points. The engine pointer
 * may be null: the methods that use it then do nothing or return a fallback.
 */
#include "model/kvrsearchmodel.h"

#include "engine/kvrengine.h"
#include "tool/kvramapservicetool.h"
#include "tool/kvrtdtservicetool.h"

#include "ekfeature.h"
#include "ekfeaturelist.h"
#include "ekgeopoint3d.h"
#include "ekgeometry.h"
#include "ekglobe3dscene.h"
#include "ekiconpointstyle3d.h"
#include "ekmath.h"
#include "ekmemorylayer.h"
#include "ekrect.h"
#include "ekspherecamera.h"
#include "ektextstyle.h"

#include <QtMath>

#include <algorithm>
#include <memory>

namespace KVR {

namespace {

// Camera altitude limits (strictly above) and their Tianditu levels, from far to near.
const struct
{
    // Limits must keep falling from row to row, because LevelOfAltitude stops at the first one
    // below the altitude.
    int nLimit;
    int nLevel;
} kLevelTable[] = {{10123000, 2}, {7123000, 3}, {6321000, 4}, {5522000, 5}, {3436000, 6}, {539000, 7},
                   {305000, 8},   {180000, 9},  {133000, 10}, {100000, 11}, {76500, 12}, {58200, 13},
                   {23500, 14},   {9600, 15},   {4000, 16},   {2000, 17},   {1700, 18},  {1500, 19}};

// Takes and writes longitude first. Six decimals are about 0.1 m on the ground.
QString Wgs84Text(double dLon, double dLat, QChar separator)
{
    double lon = 0.0;
    double lat = 0.0;
    EKC::EKMath::GCJ02ToWGS84Exact(dLon, dLat, lon, lat);
    return QString::number(lon, 'f', 6) + separator + QString::number(lat, 'f', 6);
}

} // namespace

KVRSearchModel::KVRSearchModel(QObject* parent)
    : QObject(parent)
    , m_strCenterFeatureName("CenterPointFeature")
    , m_listAreaSuffix{QStringLiteral("省"), QStringLiteral("市"), QStringLiteral("区"), QStringLiteral("县")}
{
}

void KVRSearchModel::SearchByAMap(const KVRSearchPostInfo& postInfo)
{
    KVRSearchResult result;
    auto tool = std::make_unique<KVRAMapServiceTool>();
    bool bResult = false;
    // A keyword ending in one of the area suffixes, such as 北京市, is tried as a district first. If
    // that request succeeds with nothing found, it is searched again as a place, since ordinary
    // names can end in these characters too. A failed request is reported without a second try.
    if (!postInfo.strKeyWord.isEmpty() && m_listAreaSuffix.contains(postInfo.strKeyWord.right(1))) {
        bResult = tool->SearchDistrict(postInfo, result);
        if (bResult && result.nCount == 0)
            bResult = tool->SearchPOIInPolygon(postInfo, result);
    } else {
        bResult = tool->SearchPOIInPolygon(postInfo, result);
    }
    // The tool is destroyed before the signal, so it is gone while directly connected slots run.
    tool.reset();
    emit SignalSearchResult(bResult, result);
}

void KVRSearchModel::SearchByTDT(const KVRSearchPostInfo& postInfo)
{
    KVRSearchResult result;
    auto tool = std::make_unique<KVRTDTServiceTool>();
    const bool bResult = tool->SearchPOI(postInfo, result);
    tool.reset();
    emit SignalSearchResult(bResult, result);
}

QString KVRSearchModel::GetSearchRectText(int nProvider) const
{
    EKC::EKSphereCamera* camera = m_pEngine && m_pEngine->scene ? m_pEngine->scene->GetSphereCamera() : nullptr;
    if (!camera)
        return QString();
    EKC::EKRect2d view;
    camera->GetViewRect(view);
    return MakeSearchRectText(nProvider, view.left, view.top, view.right, view.bottom);
}

QString KVRSearchModel::MakeSearchRectText(int nProvider, double dWest, double dNorth, double dEast, double dSouth)
{
    // One side out of range replaces all four, so a view that leaves the globe's coordinate range
    // searches longitudes 73 to 135 and latitudes 4 to 53 instead.
    if (dWest < -180 || dEast > 180 || dNorth > 90 || dSouth < -90) {
        dWest = 73;
        dNorth = 53;
        dEast = 135;
        dSouth = 4;
    }
    // Provider 1 takes west, south, east, north without conversion; the fallback area reads
    // "73,4,135,53".
    if (nProvider == 1)
        return QStringLiteral("%1,%2,%3,%4").arg(dWest).arg(dSouth).arg(dEast).arg(dNorth);
    if (nProvider != 3)
        return QString();
    // Provider 3 takes the north-west and south-east corners, longitude first and joined by "|".
    // Each corner is converted as a point, because the GCJ-02 shift varies with position.
    double west = 0.0, north = 0.0, east = 0.0, south = 0.0;
    EKC::EKMath::WGS84ToGCJ02(dWest, dNorth, west, north);
    EKC::EKMath::WGS84ToGCJ02(dEast, dSouth, east, south);
    return QStringLiteral("%1,%2|%3,%4").arg(west).arg(north).arg(east).arg(south);
}

int KVRSearchModel::GetLevelFromCamera() const
{
    if (!m_pEngine || !m_pEngine->IsInitialized() || !m_pEngine->scene || !m_pEngine->scene->GetSphereCamera())
        return 11;
    return LevelOfAltitude(m_pEngine->scene->GetSphereCamera()->GetAltitude());
}

// The comparison is strict: 2000 is not above the limit 2000, so it falls through to 1700 and
// gives 18. From 1500 downwards no row matches and the level is 20.
int KVRSearchModel::LevelOfAltitude(double dAltitude)
{
    for (const auto& row : kLevelTable)
        if (dAltitude > row.nLimit)
            return row.nLevel;
    return 20;
}

void KVRSearchModel::GetHeightOfLevel(int nLevel, int& nHeight)
{
    for (const auto& row : kLevelTable) {
        if (row.nLevel == nLevel) {
            nHeight = row.nLimit;
            return;
        }
    }
    // Level 20 has no row, so it gets 1000, which lies below the last limit. An unknown level gets
    // 113444, an altitude that LevelOfAltitude maps to 11, the same level GetLevelFromCamera falls
    // back to.
    nHeight = nLevel == 20 ? 1000 : 113444;
}

// Parts after the second are ignored. With fewer than two parts the outputs stay untouched; with a
// part that is no number they are still written, so use them only when this returns true.
bool KVRSearchModel::SplitLocation(const QString& strLocation, QChar separator, double& dLon, double& dLat)
{
    const QStringList parts = strLocation.split(separator);
    if (parts.size() < 2)
        return false;
    bool lonOk = false;
    bool latOk = false;
    dLon = parts[0].toDouble(&lonOk);
    dLat = parts[1].toDouble(&latOk);
    return lonOk && latOk;
}

// Call once per result: nothing marks it as converted, and a second call would shift the
// coordinates again. Types other than 1 and 3 are left alone, and so is a text that does not
// parse.
void KVRSearchModel::ConvertResultToWGS84(KVRSearchResult& result)
{
    double lon = 0.0;
    double lat = 0.0;
    if (result.nType == 1) {
        for (KVRSearchResultPoi& poi : result.listPoi)
            if (SplitLocation(poi.strLocation, QLatin1Char(' '), lon, lat))
                poi.strLocation = Wgs84Text(lon, lat, QLatin1Char(' '));
        return;
    }
    if (result.nType != 3)
        return;
    for (KVRSearchResultGroup& group : result.listGroup) {
        if (SplitLocation(group.strCenter, QLatin1Char(','), lon, lat))
            group.strCenter = Wgs84Text(lon, lat, QLatin1Char(','));
        for (QString& region : group.listRegion) {
            // A region is a ring of points such as "116.1 39.9,116.2 39.8": commas part the points
            // and a space parts the degrees, unlike the group's centre, which uses a comma between
            // them.
            QStringList points = region.split(QLatin1Char(','));
            for (QString& point : points)
                if (SplitLocation(point, QLatin1Char(' '), lon, lat))
                    point = Wgs84Text(lon, lat, QLatin1Char(' '));
            region = points.join(QLatin1Char(','));
        }
    }
}

void KVRSearchModel::AddCenterPointFeature(const EKC::EKPoint3d& position, const QString& strLabel)
{
    if (!m_pEngine || !m_pEngine->scene || !m_pEngine->scene->GetMemoryLayer())
        return;
    auto marker = std::make_unique<EKC::EKGeoMarker>();
    marker->SetPosition(position);
    marker->SetText(EKC::EKString(strLabel.toLocal8Bit().constData()));
    // Mode 0 puts the marker on the ground surface.
    marker->SetAltitudeMode(0);
    EKC::EKTextStyle text;
    text.SetFaceName(EKC::EKString("宋体"));
    EKC::EKMarkerStyle3D style;
    style.SetTextStyleCopy(&text);
    style.SetTextAvoidance(true);
    marker->SetStyleCopy(&style);

    auto* feature = new EKC::EKFeature();
    feature->SetGeometryDirectly(marker.release());
    feature->SetVisible(true);
    // The shared name is what marks this feature among others in the memory layer. Earlier centre
    // markers are not removed here.
    feature->SetName(m_strCenterFeatureName);
    m_pEngine->scene->GetMemoryLayer()->AddFeature(feature);
}

void KVRSearchModel::FlyToBoundText(const QString& strBound)
{
    const QStringList parts = strBound.split(QLatin1Char(','));
    if (strBound.isEmpty() || parts.size() != 4 || !m_pEngine)
        return;
    const double a = parts[0].toDouble();
    const double b = parts[1].toDouble();
    const double c = parts[2].toDouble();
    const double d = parts[3].toDouble();
    // The text runs west, south, east, north, while the rectangle takes left, top, right, bottom:
    // "116,39,117,40" becomes 116, 40, 117, 39.
    m_pEngine->FlyToRect(EKC::EKRect2d(a, d, c, b));
}

void KVRSearchModel::FlyToFeatures(const EKC::EKFeatureList& features)
{
    EKC::EKFeature* first = features.GetHead();
    if (!first || !m_pEngine)
        return;
    const auto isPolygon = [](const EKC::EKFeature* feature) {
        return feature && feature->GetGeometry() && feature->GetGeometry()->GetType() == EKC::EKGeometry::GEO_POLYGON;
    };
    // The first feature decides for the whole list: if it is not a polygon, only that one is
    // shown. Otherwise the view covers the union of the polygons and skips other features.
    if (!isPolygon(first)) {
        m_pEngine->FlyToFeature(first);
        return;
    }
    EKC::EKRect2d bounds;
    bool any = false;
    for (EKC::EKFeatureList::POSITION pos = features.GetHeadPosition(); !features.IsEOF(pos);) {
        const EKC::EKFeature* feature = features.GetNext(pos);
        if (!isPolygon(feature))
            continue;
        const EKC::EKRect2d rect = feature->GetGeometry()->GetGeoBounds();
        // The first polygon replaces the default rectangle instead of joining it, so the default's
        // values never enter the union.
        if (any) {
            bounds.Union(rect);
        } else {
            bounds = rect;
            any = true;
        }
    }
    m_pEngine->FlyToRect(bounds);
}

void KVRSearchModel::FlyToPois(const QList<KVRSearchResultPoi>& pois)
{
    EKC::EKSphereCamera* camera = m_pEngine && m_pEngine->scene ? m_pEngine->scene->GetSphereCamera() : nullptr;
    if (pois.isEmpty() || !camera)
        return;
    double minLon = 0.0, maxLon = 0.0, minLat = 0.0, maxLat = 0.0;
    bool any = false;
    for (const KVRSearchResultPoi& poi : pois) {
        double lon = 0.0;
        double lat = 0.0;
        SplitLocation(poi.strLocation, QLatin1Char(' '), lon, lat);
        if (!any) {
            minLon = maxLon = lon;
            minLat = maxLat = lat;
            any = true;
            continue;
        }
        minLon = std::min(minLon, lon);
        maxLon = std::max(maxLon, lon);
        minLat = std::min(minLat, lat);
        maxLat = std::max(maxLat, lat);
    }
    const double dLon = maxLon - minLon;
    const double dLat = maxLat - minLat;
    // A north-south spread counts a third more than an east-west one: 0.3 degrees of latitude
    // against 0.2 of longitude gives a span of 0.4.
    const double span = dLat >= dLon ? dLat * 4 / 3 : dLon;
    // Span times pi times the earth radius in metres over 360 is half the arc's length, so the
    // distance is 1.5 times the ground span: 0.4 degrees gives about 66.8 km. A single point has
    // span 0 and gets the minimum of 500.
    const double distance = std::max(500.0, span * M_PI * 6378137 / 360 * 3);
    camera->FlyTo(EKC::EKPoint3d((minLon + maxLon) / 2, (minLat + maxLat) / 2, 0), 1, 0, 0, distance, 0);
}

} // namespace KVR
